#!/usr/bin/env bash
# make fuzz: builds the libFuzzer targets with clang under ASan/UBSan and runs each for FUZZ_SECONDS (60).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dir=apps/desktop/build/fuzz
secs=${FUZZ_SECONDS:-60}
CC=clang-19 CXX=clang++-19 cmake -S apps/desktop -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLBANK_FUZZ=ON -DQUILLBANK_TESTS=OFF -DQUILLBANK_GUI=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null || { echo "fuzz: build failed"; exit 1; }
rc=0
for f in "$dir"/fuzz_*; do
  [[ -x "$f" ]] || continue
  name=$(basename "$f")
  corpus=.cache/fuzz-corpus/$name
  mkdir -p "$corpus"
  printf '== %-28s ' "$name"
  if "$f" -max_total_time="$secs" -print_final_stats=1 "$corpus" >".cache/fuzz-$name.log" 2>&1; then
    echo "clean, $(grep -oE 'stat::number_of_executed_units: *[0-9]+' ".cache/fuzz-$name.log" | grep -oE '[0-9]+$') runs"
  else
    echo "FAILED (see .cache/fuzz-$name.log)"; rc=1
  fi
done
exit $rc
