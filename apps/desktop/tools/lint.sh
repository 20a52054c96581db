#!/usr/bin/env bash
# Checks the shell's C++ against .clang-format and .clang-tidy. Formatting covers every source file;
# clang-tidy runs over the translation units the build compiles (one configure, no build).
# FIX=1 rewrites the files clang-format would change instead of failing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
format=${CLANG_FORMAT:-clang-format-19}
tidy=${CLANG_TIDY:-clang-tidy-19}
runner=${RUN_CLANG_TIDY:-/usr/lib/llvm-19/bin/run-clang-tidy}

mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.hpp' | grep -v '^build/')
if [[ -n "${FIX:-}" ]]; then
  "$format" -i "${files[@]}"
else
  "$format" --dry-run --Werror "${files[@]}"
  echo "clang-format: ${#files[@]} files as formatted"
fi

dir=build/lint
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# Generated sources are the build's own; the hand-written ones are checked.
pattern="^$here/(base|bridge|files|internal|links|liveui|main|net|platform|server|tokens|update|windowservice|tests)/"
rc=0
out=$("$runner" -quiet -clang-tidy-binary "$tidy" -p "$dir" -j "${JOBS:-$(nproc)}" "$pattern" 2>&1) || rc=$?
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^clang-tidy-19 |^\[ *[0-9]+/[0-9]+\]|^Running clang-tidy|^$' <<<"$out" || true
((rc == 0)) && echo "clang-tidy: clean"
exit "$rc"
