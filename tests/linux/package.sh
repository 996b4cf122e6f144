#!/usr/bin/env bash
# The Debian package the build makes, as dpkg installs and removes it, into a root of the test's own (whose
# package database starts as a copy of this machine's, so that the dependencies are met as here): its files land
# in XScreenSaver's places, the installed module plays the starter library, a .pfa file is of its type, and
# removing it leaves the root as it was. The machine's own package database and files are not touched.
#   package.sh <package> <work> <folder with xdg-mime and xdg-open>
set -uo pipefail
deb=$1 work=$2 xdg=$3
# shellcheck source=display.sh
source "$(dirname "$0")/display.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: skipped, dpkg needs root (CI runs as root)"
  exit 0
fi
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
touch "$root/var/lib/dpkg/available"
host_status=$(md5sum </var/lib/dpkg/status)
host_module=$(ls -l /usr/libexec/xscreensaver/zintaro 2>&1)
in_root() { dpkg --root="$root" --log="$root/var/log/dpkg.log" "$@" >>"$work/dpkg.log" 2>&1; }
before=$(cd "$root" && find . | sort)

check "dpkg -i installs it" in_root -i "$deb"
check "dpkg knows it installed" bash -c "dpkg --root='$root' -s zintaro | grep -q '^Status: install ok installed'"
for f in usr/libexec/xscreensaver/zintaro usr/share/xscreensaver/config/zintaro.xml \
  usr/share/zintaro/pictureFrames/Jiglet.cfg usr/share/zintaro/pictureFrames/helpBanner.jpg \
  usr/share/zintaro/starter/instances.cfg usr/share/applications/zintaro-install.desktop \
  usr/share/mime/packages/zintaro.xml usr/share/man/man6/zintaro.6.gz usr/share/doc/zintaro/Zintaro.html \
  usr/libexec/zintaro/zintaro-config usr/share/applications/zintaro-config.desktop \
  usr/share/man/man1/zintaro-config.1.gz; do
  check "$f is installed" test -s "$root/$f"
done
check "the configuration tool is on the PATH" \
  test "$(readlink "$root/usr/bin/zintaro-config")" = ../libexec/zintaro/zintaro-config
check "the module is on the PATH too" test "$(readlink "$root/usr/bin/zintaro")" = ../libexec/xscreensaver/zintaro
check "the daemon's settings file names the module" grep -q '<screensaver name="zintaro"' \
  "$root/usr/share/xscreensaver/config/zintaro.xml"
check "the user guide is the product's" cmp -s "$root/usr/share/doc/zintaro/Zintaro.html" \
  "$(dirname "$0")/../../resources/Zintaro.html"
check "the manual page reads" bash -c "zcat '$root/usr/share/man/man6/zintaro.6.gz' | grep -q '^zintaro \\\\- dancing'"
check "the tool's manual page reads" bash -c "zcat '$root/usr/share/man/man1/zintaro-config.1.gz' | grep -q '^zintaro-config \\\\-'"
check "the applications menu opens the tool" grep -qx 'Exec=zintaro-config' \
  "$root/usr/share/applications/zintaro-config.desktop"
check "the desktop entry installs what it opens" grep -qx \
  'Exec=/usr/libexec/xscreensaver/zintaro --install %f' "$root/usr/share/applications/zintaro-install.desktop"

# A received archive is of the type the desktop entry opens, beside the system's own types (which give *.pfa to
# Type 1 fonts as well), by its name and by its bytes: for glib's reader of the database, and for xdg-mime and
# xdg-open without a desktop (the generic way every desktop but a few falls back to).
share="$work/share"
mkdir -p "$share/mime/packages" "$share/applications" "$work/empty"
cp /usr/share/mime/packages/freedesktop.org.xml "$share/mime/packages/"
cp "$root/usr/share/mime/packages/zintaro.xml" "$share/mime/packages/"
update-mime-database "$share/mime" >/dev/null 2>&1
# The desktop entry as installed, opening the module of the test's root.
sed "s|^Exec=/usr/|Exec=$root/usr/|" "$root/usr/share/applications/zintaro-install.desktop" \
  >"$share/applications/zintaro-install.desktop"
update-desktop-database "$share/applications"
cp "$root/usr/share/zintaro/pictureFrames/Jiglet.pfa" "$work/friend.pfa"
head -c 300 "$work/friend.pfa" >"$work/unnamed"
# xdg-open calls xdg-mime by name: the unpacked ones come first on the PATH, whatever the machine has.
check "xdg-utils is unpacked (scripts/bootstrap)" test -x "$xdg/xdg-open" -a -x "$xdg/xdg-mime"
desk() { env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u GNOME_DESKTOP_SESSION_ID -u KDE_FULL_SESSION \
  PATH="$xdg:$PATH" XDG_DATA_DIRS="$share" XDG_DATA_HOME="$work/empty" HOME="$work/opener" "$@"; }
gio_type() { desk gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'; }
check "a .pfa file is a Zintaro picture frame" [ "$(gio_type "$work/friend.pfa")" = application/x-zintaro-picture-frame ]
check "and so is the archive by its bytes alone" [ "$(gio_type "$work/unnamed")" = application/x-zintaro-picture-frame ]
check "the glob outweighs the font's" grep -qx '60:application/x-zintaro-picture-frame:\*.pfa' "$share/mime/globs2"
check "the desktop entry takes that type" grep -qx 'MimeType=application/x-zintaro-picture-frame;' \
  "$root/usr/share/applications/zintaro-install.desktop"
check "the desktop database names it for the type" grep -q \
  '^application/x-zintaro-picture-frame=zintaro-install.desktop' "$share/applications/mimeinfo.cache"
check "xdg-mime: a .pfa file is a Zintaro picture frame" \
  [ "$(desk xdg-mime query filetype "$work/friend.pfa")" = application/x-zintaro-picture-frame ]
check "xdg-mime: its opener is the installer" \
  [ "$(desk xdg-mime query default application/x-zintaro-picture-frame)" = zintaro-install.desktop ]
# xdg-open takes the desktop entry only on a display; the module then tells its outcome in a dialog as well.
start_display
mkdir -p "$work/opener"
desk xdg-open "$work/friend.pfa" >"$work/xdg-open.log" 2>&1 &
opener=$!
children+=("$opener")
dialog() { xwininfo -root -tree | grep -qE '"Zintaro": \("(xmessage|zenity)"'; }
check "xdg-open opens the module, whose dialog tells the outcome" wait_for 20 dialog
xdotool key Return
wait "$opener"
check "xdg-open ran the module's installation ($(tr '\n' ' ' <"$work/xdg-open.log"))" \
  grep -q '^Zintaro: Zintaro picture frame was' "$work/xdg-open.log"

"$root/usr/bin/zintaro" >"$work/module.log" 2>&1 &
pid=$!
children+=("$pid")
check "the installed module plays the starter library" figure_shows "$work/installed.png"
kill -TERM "$pid"
wait "$pid"
check "and ends on SIGTERM" [ $? = 0 ]
check "its first start gave the user the starter library" \
  cmp -s "$root/usr/share/zintaro/starter/instances.cfg" "$HOME/.local/share/zintaro/pictureFrames/instances.cfg"

# The installed configuration tool opens on the library the module just played.
"$root/usr/bin/zintaro-config" >"$work/config.log" 2>&1 &
pid=$!
children+=("$pid")
tool_window() { xdotool search --name '^Zintaro \(' >/dev/null 2>&1; }
check "the installed configuration tool opens its window" wait_for 30 tool_window
shot "$work/installed-config.png"
kill "$pid"
wait "$pid" 2>/dev/null

check "dpkg -r removes it" in_root -r zintaro
check "dpkg knows it removed" \
  bash -c "! dpkg --root='$root' -s zintaro 2>/dev/null | grep -q '^Status: install ok installed'"
after=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o -path ./var/log -prune -o -print | sort)
before_files=$(printf '%s\n' "$before" | grep -v -e '^./var/lib/dpkg' -e '^./var/log')
check "nothing of it is left in the root" [ "$after" = "$before_files" ]
check "the machine's package database is untouched" [ "$(md5sum </var/lib/dpkg/status)" = "$host_status" ]
check "the machine's module folder is untouched" [ "$(ls -l /usr/libexec/xscreensaver/zintaro 2>&1)" = "$host_module" ]
finish "pictures in $work"
