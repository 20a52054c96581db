#!/usr/bin/env bash
# make run: the desktop app against the seeded devserver, in an isolated profile under .run/.
# Without a display (or with HEADLESS=1) it serves the browser version instead.
# FRESH=1 starts from a fresh demo: the devserver's store and the app's profile under .run/ go first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh
port=${PORT:-8787}
run=.run
if [[ -n "${FRESH:-}" ]]; then rm -rf "$run/devserver-data.json" "$run/config" "$run/data" "$run/cache"; fi
mkdir -p "$run"

headless=${HEADLESS:-}
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then headless=1; fi

npm run build -w apps/web --silent >"$run/web-build.log" 2>&1 || { cat "$run/web-build.log"; exit 1; }
scripts/sync-frontend.sh
if [[ -z "$headless" ]]; then
  make --no-print-directory shell >"$run/shell-build.log" 2>&1 || { tail -40 "$run/shell-build.log"; exit 1; }
fi

if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "Port $port is taken; choose another with PORT=..." >&2
  exit 1
fi

node_modules/.bin/tsx apps/devserver/src/main.ts --port "$port" --data "$run/devserver-data.json" --mail-view >"$run/devserver.log" 2>&1 &
dev_pid=$!
trap 'kill $dev_pid 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -q 'listening on' "$run/devserver.log" 2>/dev/null && break
  kill -0 $dev_pid 2>/dev/null || { cat "$run/devserver.log"; exit 1; }
  sleep 0.1
done
url="http://127.0.0.1:$port"

node_modules/.bin/tsx apps/devserver/src/main.ts --print-demo-users --port "$port"

if [[ -n "$headless" ]]; then
  echo "No display found: serving the browser version at $url (Ctrl+C stops it)."
  wait $dev_pid
  exit 0
fi

# The profile's server address is chosen already, so the app opens on the sign-in page.
export XDG_CONFIG_HOME="$root/$run/config" XDG_DATA_HOME="$root/$run/data" XDG_CACHE_HOME="$root/$run/cache"
mkdir -p "$XDG_CONFIG_HOME/Quillbank" && chmod 0755 "$XDG_CONFIG_HOME/Quillbank"
printf '{"url":"%s"}' "$url" >"$XDG_CONFIG_HOME/Quillbank/server.json"
chmod 0600 "$XDG_CONFIG_HOME/Quillbank/server.json"
echo "Opening Quillbank on $url (devserver log: $run/devserver.log)"
app="${BUILD:-apps/desktop/build/app}/quillbank"
if [[ -n "${RUN_ON_SESSION_BUS:-}" ]] || ! command -v dbus-run-session >/dev/null; then
  "$app" || true
  exit 0
fi
# A session bus of the demo's own, like its profile: its keychain holds the demo tokens (unlocked with a fixed
# password, under .run/data), and what the bus starts (desktop portal, accessibility registry, keyring) writes
# to $run/session-bus.log rather than to this terminal, which keeps the app's own lines.
exec 3>&1 4>&2
dbus-run-session -- bash -c '
  printf quillbank-demo | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  exec "$0" 1>&3 2>&4 3>&- 4>&-' "$app" >>"$run/session-bus.log" 2>&1 || true
