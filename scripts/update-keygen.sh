#!/usr/bin/env bash
# Makes the Ed25519 key pair that signs shell updates. The public key goes to build/update/public.key,
# where release builds read it (or pass -DQUILLBANK_UPDATE_KEY_FILE=...); the private key is kept
# outside the repository, readable by its owner only. An existing private key is never replaced
# unless --force is given: every installed shell trusts only the key it was built with.
#
#   scripts/update-keygen.sh [--private FILE] [--public FILE] [--force]
#
# The private key defaults to $QUILLBANK_UPDATE_SIGNING_KEY, else ~/.config/quillbank-release/update-signing.pem.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

private=${QUILLBANK_UPDATE_SIGNING_KEY:-${XDG_CONFIG_HOME:-$HOME/.config}/quillbank-release/update-signing.pem}
public=$root/build/update/public.key
force=0
while (($#)); do
  case $1 in
    --private) private=$2; shift 2 ;;
    --public) public=$2; shift 2 ;;
    --force) force=1; shift ;;
    -h | --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "update-keygen: unknown argument $1" >&2; exit 2 ;;
  esac
done

abspath() { realpath -m -- "$1"; }
private=$(abspath "$private")
public=$(abspath "$public")
case $private/ in
  "$root"/*) echo "update-keygen: the private key must live outside the repository ($private)" >&2; exit 1 ;;
esac

mkdir -p "$(dirname "$private")" "$(dirname "$public")"
chmod 700 "$(dirname "$private")"
if [[ -e $private && $force -eq 0 ]]; then
  echo "update-keygen: keeping the existing private key $private (--force makes a new one)"
else
  tmp=$(mktemp "$(dirname "$private")/.update-key-XXXXXX")
  trap 'rm -f "$tmp"' EXIT
  (umask 077 && openssl genpkey -algorithm ed25519 -out "$tmp")
  mv -f "$tmp" "$private"
  trap - EXIT
  echo "update-keygen: new private key $private"
fi

tmp=$(mktemp "$(dirname "$public")/.public-XXXXXX")
openssl pkey -in "$private" -pubout -out "$tmp"
chmod 644 "$tmp"
mv -f "$tmp" "$public"
echo "update-keygen: public key $public"
