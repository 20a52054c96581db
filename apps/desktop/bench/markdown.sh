#!/usr/bin/env bash
# The issue sheet's 60 KB markdown description in the real shell: e2e/desktop/bench/markdown-render.ts.
# Usage: QUILLBANK_BIN=<build>/quillbank bench/markdown.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
"$root/e2e/desktop/run.sh" bench/markdown-render.ts 2>/dev/null | sed -n 's/^# shell: /shell: /p'
exit "${PIPESTATUS[0]}"
