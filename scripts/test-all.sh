#!/usr/bin/env bash
# Runs every suite, keeps going after a failure, and ends with one line "N passed, N failed" over all.
# SUITES=name,name limits the run (names below); logs go to .cache/test-logs/<suite>.log.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
logs=.cache/test-logs
mkdir -p "$logs"
jobs=${JOBS:-$(nproc)}
export NO_COLOR=1 FORCE_COLOR=0 CI=${CI:-1}

total_pass=0
total_fail=0
summary=()

want() { [[ -z "${SUITES:-}" || ",${SUITES}," == *",$1,"* ]]; }

# count <log> : prints "pass fail" found in a suite's log, or nothing.
count() {
  local raw=$1 p f log
  log=$(mktemp)
  sed 's/\x1b\[[0-9;]*m//g' "$raw" >"$log"
  _count "$log"
  rm -f "$log"
}
_count() {
  local log=$1 p f
  # CTest: "100% tests passed, 0 tests failed out of 12"
  if grep -qE 'tests failed out of [0-9]+' "$log"; then
    f=$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1 | awk '{print $1}')
    local t; t=$(grep -oE 'tests failed out of [0-9]+' "$log" | tail -1 | awk '{print $5}')
    echo "$((t - f)) $f"; return
  fi
  # Vitest: "Tests  12 passed | 1 failed (13)" or "Tests  12 passed (12)"
  if grep -qE '^\s*Tests\s+' "$log"; then
    local line; line=$(grep -E '^\s*Tests\s+' "$log" | tail -1 | sed 's/\x1b\[[0-9;]*m//g')
    p=$(grep -oE '[0-9]+ passed' <<<"$line" | awk '{print $1}'); f=$(grep -oE '[0-9]+ failed' <<<"$line" | awk '{print $1}')
    echo "${p:-0} ${f:-0}"; return
  fi
  # node:test (TAP or spec reporter): "# pass 5" / "ℹ pass 5"
  if grep -qE '^(# |ℹ )pass [0-9]+' "$log"; then
    p=$(grep -E '^(# |ℹ )pass [0-9]+' "$log" | awk '{s+=$3} END {print s}')
    f=$(grep -E '^(# |ℹ )fail [0-9]+' "$log" | awk '{s+=$3} END {print s+0}')
    echo "$p $f"; return
  fi
}

# suite <name> <command...> : runs a suite, adds its counts. A suite that fails without countable
# results counts as one failure; a check without test counts (type-check, build) counts as one.
suite() {
  local name=$1; shift
  want "$name" || return 0
  local log="$logs/$name.log" start=$SECONDS rc
  printf '== %-16s ' "$name"
  "$@" >"$log" 2>&1
  rc=$?
  local counts p f
  counts=$(count "$log")
  if [[ -n "$counts" ]]; then read -r p f <<<"$counts"; else
    if ((rc == 0)); then p=1; f=0; else p=0; f=1; fi
  fi
  if ((rc != 0 && f == 0)); then f=1; fi
  total_pass=$((total_pass + p)); total_fail=$((total_fail + f))
  printf '%4d passed, %3d failed  (%ds)\n' "$p" "$f" "$((SECONDS - start))"
  if ((rc != 0)); then
    echo "-- last lines of $log:"; tail -n 40 "$log" | sed 's/^/   /'
  fi
  summary+=("$name $p $f")
}

build_web() { npm run build -w apps/web && scripts/sync-frontend.sh; }
cmake_suite() { # <build dir> <extra cmake args...>
  local dir=$1; shift
  cmake -S apps/desktop -B "$dir" -G Ninja -DQUILLBANK_WERROR=ON "$@" &&
    cmake --build "$dir" -j "$jobs" &&
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

suite web-build        build_web
suite cpp              cmake_suite apps/desktop/build/debug -DCMAKE_BUILD_TYPE=Debug
asan_suite() { ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 cmake_suite apps/desktop/build/asan -DCMAKE_BUILD_TYPE=Debug -DQUILLBANK_SANITIZE=ON; }
suite cpp-asan         asan_suite
suite cpp-lint         apps/desktop/tools/lint.sh
suite web-typecheck    npm run typecheck -w apps/web
suite web-unit         npm test -w apps/web
suite lint             npm run lint
suite devserver-check  npm run typecheck -w apps/devserver
suite devserver        npm test -w apps/devserver
suite e2e-browser      npm test -w e2e/browser
suite e2e-desktop      env QUILLBANK_BIN="$root/apps/desktop/build/debug/quillbank" e2e/desktop/run.sh

echo "$total_pass passed, $total_fail failed"
((total_fail == 0))
