#!/usr/bin/env bash
# The shell against the floor (bench/floor.cpp: one window, one web view, one custom-scheme page), in
# interleaved runs on this machine under Xvfb:
#   - spawn to first contentful paint: the shell's first page (a fresh profile: the connect page) and
#     the floor's trivial page; median of RUNS (default 10) each, after one warm-up of each;
#   - 200 in-page fetch() of one 2 KB file of the built-in web client from the app scheme, one after
#     the other, a second after the first paint (the floor serves the same bytes at the same path from
#     memory); median of RUNS each;
#   - Pss_Anon of the process tree (the program and the web and network processes it starts) 10 s
#     after that paint; median of MEM_RUNS (default 3) each: the shell on its first page, and the shell
#     started signed in on Home against a devserver (e2e/desktop/bench/home-profile.ts signs in once
#     through the form; HOME_BENCH=0 leaves this out), both against the floor.
# Each figure prints as floor, shell and shell/floor, both programs in the same rendering mode.
# Usage: QUILLBANK_BIN=<build>/quillbank FLOOR_BIN=<build>/qb_floor bench/page.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
bin=${QUILLBANK_BIN:-$root/apps/desktop/build/bench/quillbank}
floor=${FLOOR_BIN:-$(dirname "$bin")/qb_floor}
runs=${RUNS:-10}
memRuns=${MEM_RUNS:-3}
for p in "$bin" "$floor"; do [[ -x "$p" ]] || { echo "page: no program at $p" >&2; exit 1; }; done
bin=$(realpath "$bin") floor=$(realpath "$floor")

if [[ -z "${QB_BENCH_INNER:-}" ]]; then
  export QB_BENCH_INNER=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- "$here/page.sh" "$@"
fi

# Both programs draw the same way. Without a GPU the shell has WebKit paint on the CPU with compositing off
# (platform/gtk/application_gtk.cpp), so the floor gets that mode too; a caller's own choice holds for both.
if [[ -z "${WEBKIT_SKIA_ENABLE_CPU_RENDERING:-}" && -z "${WEBKIT_DISABLE_COMPOSITING_MODE:-}" ]]; then
  gpu=0
  if [[ -z "${LIBGL_ALWAYS_SOFTWARE:-}" || "${LIBGL_ALWAYS_SOFTWARE}" == 0 ]] && compgen -G '/dev/dri/renderD*' >/dev/null; then gpu=1; fi
  ((gpu)) || export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 WEBKIT_DISABLE_COMPOSITING_MODE=1
fi
echo "rendering, both programs: CPU painting ${WEBKIT_SKIA_ENABLE_CPU_RENDERING:-unset}, compositing off ${WEBKIT_DISABLE_COMPOSITING_MODE:-unset}"

# The built-in file nearest to 2 KB, by the path the page fetches it at.
dist=$root/apps/desktop/frontend/dist
asset=$(find "$dist/assets" -type f -name '*.js' -printf '%s %P\n' | awk '{ d = $1 - 2048; if (d < 0) d = -d; print d, $2 }' |
  sort -n | awk 'NR == 1 { print $2 }')
[[ -n "$asset" ]] || { echo "page: no web client in $dist" >&2; exit 1; }
export QUILLBANK_PROBE_FETCH=/assets/$asset FLOOR_ASSET=$dist/assets/$asset

work=$(mktemp -d /tmp/qb-page-XXXXXX)
# The keychain: an unlocked keyring of this session, as on a desktop.
eval "$(printf pw | HOME="$work" XDG_DATA_HOME="$work" gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
export GNOME_KEYRING_CONTROL
homeEnv=()
homeFailed=0
cleanup() {
  if [[ -n "${HP_PID:-}" ]]; then
    [[ -n "${HP[1]:-}" ]] && exec {HP[1]}>&-
    wait "$HP_PID" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
if [[ "${HOME_BENCH:-1}" != 0 ]]; then
  coproc HP { cd "$root/e2e/desktop" && QUILLBANK_BIN=$bin exec node --import tsx bench/home-profile.ts 2>"$work/home-profile.log"; }
  line=""
  read -r -t 180 line <&"${HP[0]}" || true
  if [[ "$line" == "home-profile: "* ]]; then
    read -r -a homeEnv <<<"${line#home-profile: }"
  else
    echo "page: could not sign in for Home; its figure is left out:" >&2
    cat "$work/home-profile.log" >&2
    homeFailed=1
  fi
fi

# fresh <name>: a new empty profile for one run.
fresh() {
  local p="$work/$1-$RANDOM$RANDOM"
  mkdir -p "$p/config" "$p/data" "$p/cache"
  export XDG_CONFIG_HOME=$p/config XDG_DATA_HOME=$p/data XDG_CACHE_HOME=$p/cache
}

# paint <program> : milliseconds from exec to the first paint it reports, or nothing.
paint() {
  local start line at
  fresh paint
  start=$EPOCHREALTIME
  line=$(QUILLBANK_STARTUP_PROBE=1 QUILLBANK_PROBE_FETCH='' timeout 30 "$1" 2>&1 | grep -m1 'startup: first frame')
  at=$(sed -n 's/.*epoch_ms=\([0-9.]*\).*/\1/p' <<<"$line")
  [[ -n "$at" ]] || return 1
  awk -v a="$at" -v s="$start" 'BEGIN { printf "%.0f\n", a - s * 1000 }'
}

# fetches <program> : milliseconds for the 200 fetches, as the program reports them.
fetches() {
  fresh fetch
  QUILLBANK_STARTUP_PROBE=1 timeout 30 "$1" 2>&1 | sed -n 's/.*startup: fetch.* ms=\([0-9.]*\).*/\1/p' | grep -m1 .
}

# tree <pid> : the pid and all its descendants.
tree() {
  local all=("$1") i=0 kids
  while ((i < ${#all[@]})); do
    kids=$(ps -o pid= --ppid "${all[$i]}" 2>/dev/null)
    for k in $kids; do all+=("$k"); done
    i=$((i + 1))
  done
  echo "${all[@]}"
}

# memory <program> [home] : Pss_Anon of its process tree in KiB, 10 s after its first paint; with home,
# in the signed-in profile.
memory() {
  local out="$work/mem-$RANDOM.log" pid sum=0 kb
  fresh memory
  if [[ "${2:-}" == home ]]; then
    env "${homeEnv[@]}" QUILLBANK_STARTUP_PROBE=stay QUILLBANK_PROBE_FETCH='' "$1" >"$out" 2>&1 &
  else
    QUILLBANK_STARTUP_PROBE=stay QUILLBANK_PROBE_FETCH='' FLOOR_STAY=1 "$1" >"$out" 2>&1 &
  fi
  pid=$!
  for ((w = 0; w < 300; w++)); do
    grep -q 'startup: first frame' "$out" && break
    sleep 0.1
  done
  grep -q 'startup: first frame' "$out" || { kill "$pid" 2>/dev/null; return 1; }
  sleep 10
  for p in $(tree "$pid"); do
    kb=$(awk '/^Pss_Anon:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null)
    sum=$((sum + ${kb:-0}))
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "$sum"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
row() { awk -v n="$1" -v f="$2" -v s="$3" -v u="$4" 'BEGIN { printf "%-44s floor %7s %s   shell %7s %s   ratio %.2fx\n", n, f, u, s, u, s / f }'; }

paint "$floor" >/dev/null && paint "$bin" >/dev/null || { echo "page: no first paint reported" >&2; exit 1; }
# interleave <measure> <runs> [home] : that many runs of the floor and then the shell (and then the
# shell on Home), as "floor shell [home]" lines.
interleave() {
  local f s h i
  for ((i = 0; i < $2; i++)); do
    f=$("$1" "$floor") || { echo "page: floor $1 run $i failed" >&2; return 1; }
    s=$("$1" "$bin") || { echo "page: shell $1 run $i failed" >&2; return 1; }
    h=""
    if [[ -n "${3:-}" ]]; then h=$("$1" "$bin" home) || { echo "page: shell $1 run $i on Home failed" >&2; return 1; }; fi
    echo "$f $s $h"
  done
}
paints=$(interleave paint "$runs") || exit 1
gets=$(interleave fetches "$runs") || exit 1
mems=$(interleave memory "$memRuns" ${homeEnv[0]:+home}) || exit 1
col() { awk -v c="$1" '{ print $c }' <<<"$2"; }
ft=($(col 1 "$paints")) st=($(col 2 "$paints")) fm=($(col 1 "$mems")) sm=($(col 2 "$mems"))
fg=($(col 1 "$gets")) sg=($(col 2 "$gets")) hm=($(col 3 "$mems"))
row "spawn to first paint, first page (median)" "$(printf '%s\n' "${ft[@]}" | median)" \
  "$(printf '%s\n' "${st[@]}" | median)" ms
row "200 fetch() of a 2 KB app file (median)" "$(printf '%s\n' "${fg[@]}" | median)" \
  "$(printf '%s\n' "${sg[@]}" | median)" ms
row "Pss_Anon of the tree, 10 s after paint" "$(printf '%s\n' "${fm[@]}" | median)" \
  "$(printf '%s\n' "${sm[@]}" | median)" KiB
if ((${#hm[@]})); then
  row "Pss_Anon of the tree, Home signed in" "$(printf '%s\n' "${fm[@]}" | median)" \
    "$(printf '%s\n' "${hm[@]}" | median)" KiB
fi
echo "  paint runs (ms) floor: ${ft[*]} | shell: ${st[*]}"
echo "  fetch runs (ms, /assets/$asset) floor: ${fg[*]} | shell: ${sg[*]}"
echo "  Pss_Anon runs (KiB) floor: ${fm[*]} | shell: ${sm[*]}${hm[0]:+ | Home: ${hm[*]}}"
((homeFailed == 0))
