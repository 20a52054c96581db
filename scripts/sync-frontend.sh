#!/usr/bin/env bash
# Copies the built web client into the shell's source tree, where the shell build compiles it in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/apps/web/dist"
dst="$root/apps/desktop/frontend/dist"
[[ -f "$src/index.html" ]] || { echo "sync-frontend: $src has no index.html; run: npm run build -w apps/web" >&2; exit 1; }
rm -rf "$dst"
mkdir -p "$(dirname "$dst")"
cp -a "$src" "$dst"
