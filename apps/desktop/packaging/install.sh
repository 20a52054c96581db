#!/usr/bin/env bash
# Installs the built shell for the current user: the program under ~/.local/lib/quillbank (a folder of
# its own, which the updater may replace), a link in ~/.local/bin, the .desktop entry (which also
# registers the quillbank:// scheme) and the icon. Usage: install.sh <build folder>
# The folders follow XDG_DATA_HOME; PREFIX (default ~/.local) sets where lib/ and bin/ go.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: install.sh <build folder>}
bin="$build/quillbank"
[[ -x "$bin" ]] || { echo "install: no program at $bin; build it first (make shell)" >&2; exit 1; }

id=app.quillbank.Quillbank
prefix=${PREFIX:-$HOME/.local}
data=${XDG_DATA_HOME:-$HOME/.local/share}
libdir="$prefix/lib/quillbank"
apps="$data/applications"
icons="$data/icons/hicolor"

mkdir -p "$libdir" "$prefix/bin" "$apps" "$icons/scalable/apps"
# Copy beside, then rename: a running copy keeps its file.
install -m 0755 "$bin" "$libdir/.quillbank.new"
mv -f "$libdir/.quillbank.new" "$libdir/quillbank"
ln -sfn "$libdir/quillbank" "$prefix/bin/quillbank"

# The entry names the installed program by its full path, so it works without ~/.local/bin on PATH.
exec_path=${libdir// /\\s}
sed -e "s|^Exec=quillbank |Exec=$exec_path/quillbank |" -e "s|^TryExec=quillbank$|TryExec=$exec_path/quillbank|" \
  "$here/$id.desktop" > "$apps/.$id.desktop.new"
mv -f "$apps/.$id.desktop.new" "$apps/$id.desktop"
install -m 0644 "$here/$id.svg" "$icons/scalable/apps/$id.svg"
for size in 128 256 512; do
  if command -v convert >/dev/null 2>&1; then
    mkdir -p "$icons/${size}x${size}/apps"
    convert -background none -density 384 "$here/$id.svg" -resize "${size}x${size}" "$icons/${size}x${size}/apps/$id.png" 2>/dev/null || true
  fi
done

if command -v desktop-file-validate >/dev/null 2>&1; then desktop-file-validate "$apps/$id.desktop"; fi
if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q "$apps" || true; fi
# quillbank:// links open the app.
if command -v xdg-mime >/dev/null 2>&1; then
  XDG_DATA_HOME="$data" xdg-mime default "$id.desktop" x-scheme-handler/quillbank || true
fi
echo "Installed Quillbank: $libdir/quillbank, $apps/$id.desktop"
