#!/usr/bin/env bash
# Installs Zintaro with ZintaroSetup.exe as a user would: silently on a machine without it, through the file type
# it registers, over an installation with the user's own library, and with its progress window.
#   install.sh <dist folder> <generated library> <wintool.exe> <archivetool.exe> <work folder>
set -uo pipefail
dist=$1 content=$2 wintool=$3 archivetool=$4 work=$5
source "$(dirname "$0")/product.sh"
keep_product_until_exit "$work"
setup="$dist/ZintaroSetup.exe"
command='"C:\windows\Zintaro.scr" -f "%1"'
layout="$work/layout"
"$here/scripts/library-layout" "$content" "$layout"
user_windows="$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta\pictureFrames"

# install <name> [/S]: runs the installer and checks that it ends well.
install() {
  local name=$1
  shift
  wine "$setup" "$@" </dev/null >/dev/null 2>&1 &
  wait_for_exit $! 60
  check_equal "$name: installer's exit code" $? 0
}

# --- A machine without Zintaro: the files and keys are all there afterwards.
clear_product
install fresh /S
for p in Zintaro.scr Uninstaller.exe; do
  if cmp -s "$dist/$p" "$windows/$p"; then pass; else fail "fresh: $p is not the built one"; fi
done
# Exactly the generated library, as scripts/install-prefix lays it out for the other tests; no user's library yet.
check_equal "fresh: no user's library" "$(ls -A "$user_maker" 2>/dev/null)" ""
guide="$here/resources/Zintaro.html"
if cmp -s "$guide" "$windows/Orbenta/Zintaro.html"; then pass; else fail "fresh: the user guide is not installed"; fi
if diff -r "$layout" "$library" >"$work/library.diff"; then pass; else fail "fresh: library differs:"; cat "$work/library.diff"; fi
check_equal "fresh: .pfa" "$(reg_value 'HKCR\.pfa' '')" pfa_auto_file
check_equal "fresh: MIME type of .pfa" "$(reg_value 'HKCR\.pfa' 'Content Type')" application/x-ztr-pfa
check_equal "fresh: open command" "$(reg_value 'HKCR\pfa_auto_file\shell\open\command' '')" "$command"
check_equal "fresh: MIME extension" "$(reg_value 'HKCR\MIME\Database\Content Type\application/x-ztr-pfa' Extension)" .pfa
check_equal "fresh: application's open command" "$(reg_value 'HKCR\Applications\Zintaro.scr\shell\open\command' '')" "$command"
uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Zintaro'
check_equal "fresh: uninstall entry" "$(reg_value "$uninstall_key" DisplayName)" Zintaro
check_equal "fresh: uninstall command" "$(reg_value "$uninstall_key" UninstallString)" '"C:\windows\Uninstaller.exe"'
# Wine has no 8.3 names: the short path is the long one.
check_equal "fresh: current screensaver" "$(reg_value "$desktop" SCRNSAVE.EXE)" 'C:\windows\Zintaro.scr'

# --- The screensaver runs from the installed place. Should it show, input ends it as it would end any
# screensaver.
log="$work/screensaver.log"
eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
(cd "$work" && KELPWIRE_LOG=$(zt_winpath "$log") wine 'C:\windows\Zintaro.scr' /s </dev/null >/dev/null 2>&1) &
pid=$!
for _ in $(seq 100); do
  kill -0 $pid 2>/dev/null || break
  [ -f "$log" ] && xdotool mousemove_relative -- 40 40 >/dev/null 2>&1
  sleep 0.2
done
wait_for_exit $pid 10
check_equal "screensaver: exit code" $? 0
xdotool mousemove "$X" "$Y" # back where it was, for the tests after this one
check_equal "screensaver: its working directory" "$(tr -d '\r' <"$log" | grep '^__workingDirectory')" \
  "__workingDirectory = \"$user_windows\""
check_equal "screensaver: the starter library copied for the user" \
  "$(tr -d '\r' <"$log" | grep -c '^Copied the starter library (8 files) from "C:\\windows\\Orbenta\\pictureFrames\\starter"')" 1
check_equal "screensaver: the installed library loads" \
  "$(tr -d '\r' <"$log" | grep -cE '^Successfully parsed configuration file "(GoldFrame|Jiglet|textures|instances).cfg"$')" 4

# --- A received archive opens through the file type, with the -f switch and the name in quotes, and is installed
# into the library.
mail="$WINEPREFIX/drive_c/zt-installer-mail"
mkdir -p "$mail"
"$run" "$archivetool" make "$user_windows" inst0001 'C:\zt-installer-mail\Sent Frame.pfa' \
  || fail "open: archivetool make"
"$run" "$archivetool" list "$user_windows" | tr -d '\r' | cut -d' ' -f1 >"$work/frames.before"
log="$work/open.log"
KELPWIRE_LOG=$(zt_winpath "$log") wine start /wait 'C:\zt-installer-mail\Sent Frame.pfa' </dev/null >/dev/null 2>&1 &
pid=$!
if box=$(find_window Zintaro); then
  check_equal "open: the program's answer" "$(wintool text "$box" | grep -c 'successfully installed')" 1
  press "$box" Return
  # After a successful installation the configuration tool opens on the new picture frame; "Done" closes it.
  if dialog=$(find_window "Zintaro (www.orbenta.example)"); then
    check_equal "open: the tool on the new picture frame" "$(wintool state "$dialog" 1115 | cut -d' ' -f4-)" "4 of 4"
    keep_pointer click "$dialog" 1048
  else
    fail "open: no configuration tool after the installation"
  fi
else
  fail "open: no answer from the program"
fi
wait_for_exit $pid 60
check_equal "open: exit code" $? 0
check_equal "open: command line" "$(tr -d '\r' <"$log" | head -n 1)" 'commandLine = "-f "C:\zt-installer-mail\Sent Frame.pfa""'
"$run" "$archivetool" list "$user_windows" | tr -d '\r' | cut -d' ' -f1 >"$work/frames.after"
check_equal "open: one picture frame more" "$(comm -13 "$work/frames.before" "$work/frames.after" | wc -l)" 1
rm -rf "$mail"

# --- Over an installation of an earlier version, whose library the user changed where it then lived: the user's
# files stay as they are (the program carries them over), a starter picture the user deleted does not come back,
# the program's own files are renewed, and the user's own library is not touched.
mkdir -p "$library/images"
echo "my frames" >"$library/instances.cfg"
echo "my pictures" >"$library/textures.cfg"
echo "my face" >"$library/tex0000"
echo "my new face" >"$library/tex0003"
rm -f "$library/tex0001"
echo "my photo" >"$library/images/image003.jpg"
echo "broken" >"$library/Jiglet.cfg"
rm "$library/helpBanner.jpg"
file_state "$work/user.before"
(cd "$user_library" && find . -type f | LC_ALL=C sort | xargs md5sum) >"$work/own.before"
install over /S
file_state "$work/user.after"
(cd "$user_library" && find . -type f | LC_ALL=C sort | xargs md5sum) >"$work/own.after"
check_same "over: the user's own library" "$work/own.before" "$work/own.after"
grep -v -E 'Jiglet.cfg|helpBanner.jpg' "$work/user.before" >"$work/user.before.mine"
grep -v -E 'Jiglet.cfg|helpBanner.jpg' "$work/user.after" >"$work/user.after.mine"
check_same "over: the user's library" "$work/user.before.mine" "$work/user.after.mine"
for f in Jiglet.cfg helpBanner.jpg; do
  if cmp -s "$content/$f" "$library/$f"; then pass; else fail "over: $f is not renewed"; fi
done

# --- The zip holds the same files for those who install by hand, and the text on how, with Windows line ends.
unzip -q "$dist/Zintaro.zip" -d "$work/zip"
if diff -r "$layout" "$work/zip/Zintaro/Orbenta/pictureFrames" >/dev/null; then pass; else fail "zip: library differs"; fi
for p in Zintaro.scr Uninstaller.exe INSTALL.txt; do
  if cmp -s "$dist/$p" "$work/zip/Zintaro/$p"; then pass; else fail "zip: $p is not the built one"; fi
done
if cmp -s "$guide" "$work/zip/Zintaro/Orbenta/Zintaro.html"; then pass; else fail "zip: no user guide"; fi
check_equal "zip: text lines end in CR LF" "$(grep -c $'\r$' "$dist/INSTALL.txt")" "$(wc -l <"$dist/INSTALL.txt")"

# --- With its window: the progress page, closed by its default button once the installation is complete.
clear_product
wine "$setup" </dev/null >/dev/null 2>&1 &
pid=$!
# The caption turns from "Zintaro Setup: Installing" to this when the last step is done.
page=$(find_window "Zintaro Setup: Completed")
check_equal "window: the installer's completed page" $? 0
[ -n "${ZT_INSTALLER_SHOT:-}" ] && shot "$ZT_INSTALLER_SHOT"
press "$page" Return
wait_for_exit $pid 30
check_equal "window: exit code" $? 0
if diff -r "$layout" "$library" >/dev/null; then pass; else fail "window: library differs"; fi

finish
