#!/usr/bin/env bash
# Runs the desktop end-to-end suite the way CI does: a private X server (Xvfb), a private D-Bus
# session and an unlocked gnome-keyring, so keychain, notifications and windows all work headless.
# QUILLBANK_BIN picks the shell under test; arguments are passed to `npm test` (e.g. a test file), or
# `--script FILE` runs a plain script there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# A relative QUILLBANK_BIN means relative to where the caller stands, not to the suite folder.
if [[ -n "${QUILLBANK_BIN:-}" ]]; then export QUILLBANK_BIN=$(realpath -m "$QUILLBANK_BIN"); fi
cd "$root"

if [[ -z "${QB_E2E_INNER:-}" ]]; then
  export QB_E2E_INNER=1
  # xvfb-run outside, so the session bus and its services see the display.
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- "$here/run.sh" "$@"
fi

# The keyring daemon must be unlocked, or every keychain store waits on a prompt.
keyring_home=$(mktemp -d /tmp/qb-keyring-XXXXXX)
trap 'rm -rf "$keyring_home"' EXIT
eval "$(printf pw | HOME="$keyring_home" XDG_DATA_HOME="$keyring_home" gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
export GNOME_KEYRING_CONTROL

# --script FILE: a plain script in the same session (the benches), not a test file.
if [[ "${1:-}" == --script ]]; then
  shift
  cd e2e/desktop && exec node --import tsx "$@"
fi
if [[ $# -gt 0 ]]; then
  cd e2e/desktop && exec node --import tsx --test --test-concurrency=1 "$@"
fi
exec npm test -w e2e/desktop
