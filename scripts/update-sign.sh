#!/usr/bin/env bash
# Signs a shell package and writes its release feed entry into an updates folder (the folder the
# devserver serves with --updates DIR, and the layout a release server publishes):
#   DIR/<file>.tar.gz               the package, a .tar.gz of the app's install folder
#   DIR/<platform>-<arch>.json      the release: version, notes, and the artifact with its sha256 digest
#                                   and the Ed25519 signature over that digest
#
#   scripts/update-sign.sh --version 1.0.1 --package PKG.tar.gz|INSTALL_DIR --out DIR
#                          [--notes TEXT | --notes-file FILE] [--key PRIVATE.pem] [--public PUBLIC.key]
#                          [--platform linux] [--arch amd64] [--program quillbank] [--url URL]
#
# A folder is packed first. The package must be an install folder (it holds .quillbank-install and the
# program), and its program must answer --version with the release's version: the version in the feed
# is not covered by the signature, and the shell refuses a package that says otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

version= package= out= notes= url=
key=${QUILLBANK_UPDATE_SIGNING_KEY:-${XDG_CONFIG_HOME:-$HOME/.config}/quillbank-release/update-signing.pem}
public=$root/build/update/public.key
platform=linux
case $(uname -m) in x86_64 | amd64) arch=amd64 ;; aarch64 | arm64) arch=arm64 ;; *) arch=$(uname -m) ;; esac
program=quillbank
while (($#)); do
  case $1 in
    --version) version=${2#[vV]}; shift 2 ;;
    --package) package=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    --notes-file) notes=$(cat -- "$2"); shift 2 ;;
    --key) key=$2; shift 2 ;;
    --public) public=$2; shift 2 ;;
    --platform) platform=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --url) url=$2; shift 2 ;;
    -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "update-sign: unknown argument $1" >&2; exit 2 ;;
  esac
done
die() { echo "update-sign: $*" >&2; exit 1; }
[[ -n $version && -n $package && -n $out ]] || die "--version, --package and --out are required (see --help)"
[[ $version =~ ^[0-9A-Za-z.+-]+$ ]] || die "bad version \"$version\""
[[ -f $key ]] || die "no private key at $key (run scripts/update-keygen.sh)"
mkdir -p "$out"
out=$(realpath -- "$out")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ -d $package ]]; then
  name=quillbank-$version-$platform-$arch.tar.gz
  tar -czf "$work/$name" -C "$package" .
else
  [[ -f $package ]] || die "no package at $package"
  name=$(basename -- "$package")
  cp -- "$package" "$work/$name"
fi
[[ $name == *.tar.gz || $name == *.tgz ]] || die "the package must be a .tar.gz ($name)"

# What the shell will check before swapping the package in.
mkdir "$work/unpacked"
tar -xzf "$work/$name" -C "$work/unpacked"
[[ -f $work/unpacked/.quillbank-install ]] || die "the package is not an install folder (no .quillbank-install)"
[[ -x $work/unpacked/$program ]] || die "the package has no program $program"
got=$("$work/unpacked/$program" --version | tr -d '[:space:]') || die "$program --version failed"
[[ $got == "$version" ]] || die "the package is version \"$got\", not \"$version\""

openssl dgst -sha256 -binary -out "$work/digest" "$work/$name"
openssl pkeyutl -sign -rawin -inkey "$key" -in "$work/digest" -out "$work/signature"
if [[ -f $public ]]; then
  openssl pkeyutl -verify -pubin -rawin -inkey "$public" -in "$work/digest" -sigfile "$work/signature" >/dev/null ||
    die "the signature does not verify with $public: the key pair does not match"
else
  echo "update-sign: no public key at $public; the signature was not checked" >&2
fi

cp -f -- "$work/$name" "$out/.$name.tmp" && mv -f -- "$out/.$name.tmp" "$out/$name"
entry=$out/$platform-$arch.json
VERSION=$version NOTES=$notes NAME=$name URL=${url:-$name} PLATFORM=$platform ARCH=$arch \
  SIZE=$(stat -c %s "$out/$name") \
  DIGEST=$(openssl base64 -A -in "$work/digest") SIGNATURE=$(openssl base64 -A -in "$work/signature") \
  node -e '
    const e = process.env;
    const release = {
      schemaVersion: 1,
      version: e.VERSION,
      name: `Quillbank ${e.VERSION}`,
      notes: e.NOTES,
      publishedAt: new Date().toISOString().replace(/\.\d+Z$/, "Z"),
      artifacts: [{
        url: e.URL, filename: e.NAME, filetype: "tar.gz", size: Number(e.SIZE),
        platform: e.PLATFORM, arch: e.ARCH,
        digestAlgo: "sha256", digest: e.DIGEST, signatureAlgo: "ed25519", signature: e.SIGNATURE,
      }],
    };
    process.stdout.write(JSON.stringify(release, null, 2) + "\n");
  ' >"$entry.tmp"
mv -f -- "$entry.tmp" "$entry"
echo "update-sign: $out/$name"
echo "update-sign: $entry ($version for $platform/$arch)"
