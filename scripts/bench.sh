#!/usr/bin/env bash
# make bench: every benchmark, each printing its own figures.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dir=apps/desktop/build/bench
npm run build -w apps/web --silent >/dev/null && scripts/sync-frontend.sh || { echo "bench: web build failed"; exit 1; }
cmake -S apps/desktop -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBANK_BENCH=ON -DQUILLBANK_TESTS=OFF -DQUILLBANK_VERSION=1.0.0 >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null || { echo "bench: build failed"; exit 1; }
rc=0
for b in "$dir"/bench_*; do
  [[ -x "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b" || rc=1
done
for s in apps/desktop/bench/*.sh; do
  [[ -x "$s" ]] || continue
  echo "== $(basename "$s")"
  QUILLBANK_BIN="$dir/quillbank" "$s" || rc=1
done
# The desktop benches drive that same Release shell under the e2e session (X server, session bus, keyring).
for s in e2e/desktop/bench/*.bench.ts; do
  [[ -f "$s" ]] || continue
  echo "== $(basename "$s" .bench.ts) (shell)"
  # The session's services talk a lot on stderr: keep it for a failure only.
  log=$(mktemp)
  QUILLBANK_BIN="$dir/quillbank" e2e/desktop/run.sh --script "${s#e2e/desktop/}" 2>"$log" || { rc=1; tail -n 30 "$log"; }
  rm -f "$log"
done
for s in e2e/browser/bench/*.ts; do
  [[ -f "$s" && "$s" != *.bench.ts ]] || continue # *.bench.ts run below, against the base build too
  echo "== $(basename "$s" .ts)"
  node --import tsx "$s" || rc=1
done
for s in apps/web/tooling/chunk-sizes.mjs; do
  [[ -f "$s" ]] || continue
  echo "== web chunk sizes"
  node "$s" || rc=1
done
# The web client in headless Chromium. BENCH_BASE=<git ref> also builds that revision's client, and the web
# client bench prints every figure before, after and as a ratio, from interleaved runs.
base_dir=""
export BENCH_BASE_WEB=""
if [[ -n "${BENCH_BASE:-}" ]]; then
  base_dir=$(mktemp -d)
  if git archive "$BENCH_BASE" apps/web packages | tar -x -C "$base_dir" &&
    ln -s "$root/node_modules" "$base_dir/node_modules" &&
    (cd "$base_dir/apps/web" && "$root/node_modules/.bin/vite" build --logLevel error >/dev/null); then
    BENCH_BASE_WEB="$base_dir/apps/web/dist"
  else
    echo "bench: could not build the web client of $BENCH_BASE"
    rc=1
  fi
fi
for s in e2e/browser/bench/*.bench.ts; do
  [[ -f "$s" ]] || continue
  echo "== $(basename "$s" .bench.ts) (headless Chromium)"
  (cd e2e/browser && node --import tsx "${s#e2e/browser/}") || rc=1
done
[[ -n "$base_dir" ]] && rm -rf "$base_dir"
# Pages in the real shell (WebKit under Xvfb), driven through WebDriver.
for s in e2e/desktop/bench/*.bench.ts; do
  [[ -f "$s" ]] || continue
  echo "== $(basename "$s" .bench.ts) (real shell)"
  QUILLBANK_BIN="$dir/quillbank" e2e/desktop/run.sh "bench/$(basename "$s")" 2>/dev/null | sed -n 's/^# \(shell.*\)/\1/p' || rc=1
done
exit $rc
