#!/usr/bin/env bash
# Start-up time of the shell: from process start to the page's first contentful paint in the main
# window, under Xvfb, median of RUNS (default 10) after one unmeasured warm-up run. The shell reports
# the paint's wall-clock time itself (QUILLBANK_STARTUP_PROBE) and quits.
# Usage: QUILLBANK_BIN=<build>/quillbank bench/startup.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
bin=${QUILLBANK_BIN:-$root/apps/desktop/build/app/quillbank}
runs=${RUNS:-10}
[[ -x "$bin" ]] || { echo "startup: no program at $bin" >&2; exit 1; }

if [[ -z "${QB_BENCH_INNER:-}" ]]; then
  export QB_BENCH_INNER=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- "$here/startup.sh" "$@"
fi

profile=$(mktemp -d /tmp/qb-startup-XXXXXX)
trap 'rm -rf "$profile"' EXIT
export XDG_CONFIG_HOME=$profile/config XDG_DATA_HOME=$profile/data XDG_CACHE_HOME=$profile/cache
export QUILLBANK_STARTUP_PROBE=1

# One run: prints the milliseconds from exec to the first frame, or nothing on failure.
one() {
  local start line at
  start=$EPOCHREALTIME
  line=$(timeout 30 "$bin" 2>&1 | grep -m1 'startup: first frame')
  at=$(sed -n 's/.*epoch_ms=\([0-9.]*\).*/\1/p' <<<"$line")
  [[ -n "$at" ]] || return 1
  awk -v a="$at" -v s="$start" 'BEGIN { printf "%.0f\n", a - s * 1000 }'
}

one >/dev/null || { echo "startup: the shell reported no first frame" >&2; exit 1; }
times=()
for ((i = 0; i < runs; i++)); do
  t=$(one) || { echo "startup: run $((i + 1)) reported no first frame" >&2; exit 1; }
  times+=("$t")
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.0f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }' <<<"$sorted")
echo "startup to first frame: median ${median} ms over ${runs} runs (goal: at most 800 ms)"
echo "  runs (ms): ${times[*]}"
