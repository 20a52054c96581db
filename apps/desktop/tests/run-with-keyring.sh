#!/bin/sh
# run-with-keyring.sh COMMAND...: runs COMMAND in a private D-Bus session with an unlocked gnome-keyring
# (Secret Service) and a private X server, with its own XDG folders, and answers its exit status.
# Nothing outside the session is touched, so several runs can go at once.
set -eu

if [ -z "${QB_KEYRING_SESSION:-}" ]; then
  QB_KEYRING_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
unset QB_KEYRING_SESSION

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qb-keyring.XXXXXX")
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache"
export XDG_RUNTIME_DIR="$tmp/run"
# Tests that change per-user settings (the default browser) check for this first.
export QB_PRIVATE_SESSION=1

# Without an unlocked keyring every store would wait for a password prompt.
printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null

# Xvfb picks a free display itself and writes its number to the pipe when it is ready.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
read -r display <"$tmp/display"
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export NO_AT_BRIDGE=1 GTK_A11Y=none

status=0
"$@" || status=$?
exit "$status"
