#!/usr/bin/env bash
# make dev: the Vite dev server (hot reload) and the devserver, with the shell forwarding every asset
# request to Vite. Without a display it serves the browser version from Vite instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
port=${PORT:-8787}
vite_port=${VITE_PORT:-5173}
run=.run
mkdir -p "$run"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT

node_modules/.bin/tsx apps/devserver/src/main.ts --port "$port" --data "$run/devserver-data.json" >"$run/devserver.log" 2>&1 &
pids+=($!)
# Assets come from Vite without the shell's page global, so the build default names the devserver.
VITE_DEFAULT_SERVER_ORIGIN="http://127.0.0.1:$port" QB_DEVSERVER_URL="http://127.0.0.1:$port" npm run dev -w apps/web -- --host 127.0.0.1 --port "$vite_port" --strictPort >"$run/vite.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 150); do
  grep -q 'listening on' "$run/devserver.log" 2>/dev/null && grep -q "$vite_port" "$run/vite.log" 2>/dev/null && break
  sleep 0.1
done
node_modules/.bin/tsx apps/devserver/src/main.ts --print-demo-users

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: the browser version with hot reload is at http://127.0.0.1:$vite_port (Ctrl+C stops it)."
  wait
  exit 0
fi
export XDG_CONFIG_HOME="$root/$run/config" XDG_DATA_HOME="$root/$run/data" XDG_CACHE_HOME="$root/$run/cache"
mkdir -p "$XDG_CONFIG_HOME/Quillbank" && chmod 0755 "$XDG_CONFIG_HOME/Quillbank"
printf '{"url":"http://127.0.0.1:%s"}' "$port" >"$XDG_CONFIG_HOME/Quillbank/server.json"
chmod 0600 "$XDG_CONFIG_HOME/Quillbank/server.json"
FRONTEND_DEVSERVER_URL="http://127.0.0.1:$vite_port" "${BUILD:-apps/desktop/build/app}/quillbank" || true
