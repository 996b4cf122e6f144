#!/usr/bin/env bash
# Removes an installed Zintaro with Uninstaller.exe, answering its boxes from the keyboard as a user would: No
# changes nothing; Yes removes the product's files and keys and nothing of anyone else's, and the screensaver
# setting that named it; a second run finds nothing, leaves another screensaver alone and still reports; with a
# file of the library held by another program the last box names it instead of reporting success.
#   uninstall.sh <dist folder> <wintool.exe> <holdfile.exe> <work folder>
set -uo pipefail
dist=$1 wintool=$2 holder=$3 work=$4
source "$(dirname "$0")/product.sh"
keep_product_until_exit "$work"
uninstaller='C:\windows\Uninstaller.exe'

# An installation the user has lived with: settings, an Explorer choice for .pfa, and things of others beside it.
clear_product
wine "$dist/ZintaroSetup.exe" /S </dev/null >/dev/null 2>&1
check_equal "setup: installer's exit code" $? 0
reg_ add 'HKCU\Software\Orbenta\Zintaro\Instances\inst0000' /v frequency /t REG_DWORD /d 70 /f
reg_ add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.pfa\OpenWithList' /v a /d Zintaro.scr /f
reg_ add 'HKCU\Software\Orbenta\Other Program' /v kept /d yes /f
reg_ add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Zintaro\Patch' /v kept /d yes /f
mkdir -p "$library/Backup"
echo "not the product's" >"$library/Backup/keep.txt"
# The user's own library, as the program's first start makes it.
mkdir -p "$user_library"
cp -R "$library/starter/." "$library/Jiglet.cfg" "$user_library/"

# answer <name> <key for the question> [<key for the final message> [<its caption>]]: runs the uninstaller, answers
# its boxes and checks that it ends with 0; the final message's texts go to <work>/<name>.final and its picture to
# <work>/<name>.png. A box that does not come fails the check and the run is ended.
answer() {
  local name=$1 question=$2 final=${3:-} caption=${4:-Removal complete} log="$work/$1.log"
  "$run" --log "$log" "$uninstaller" </dev/null >/dev/null 2>&1 &
  local pid=$!
  local box
  if box=$(find_window "Are you sure?" 30); then pass; else fail "$name: no question box"; fi
  wintool text "$box" >"$work/$name.question"
  [ "$name" = yes ] && [ -n "${ZT_UNINSTALLER_SHOT:-}" ] && shot "$ZT_UNINSTALLER_SHOT"
  press "$box" "$question"
  if [ -n "$final" ]; then
    if box=$(find_window "$caption" 30); then pass; else fail "$name: no final message \"$caption\""; fi
    wintool text "$box" >"$work/$name.final"
    shot "$work/$name.png"
    [ "$name" = yes ] && [ -n "${ZT_FINAL_SHOT:-}" ] && cp "$work/$name.png" "$ZT_FINAL_SHOT"
    press "$box" "$final"
  fi
  wait_for_exit $pid 30
  check_equal "$name: exit code" $? 0
}

# --- No: not a file, not a key, not a line of the log.
file_state "$work/files.before"
registry_state "$work/keys.before"
answer no n
file_state "$work/files.after-no"
registry_state "$work/keys.after-no"
check_same "no: files" "$work/files.before" "$work/files.after-no"
check_same "no: keys" "$work/keys.before" "$work/keys.after-no"
check_equal "no: log" "$(cat "$work/no.log" 2>/dev/null)" ""
check_equal "no: the user's own library" "$(ls "$user_library" | wc -l)" 7

# --- Yes: the program and the library go; the other program's key, the folder with someone else's file (and so
# the folders above it) and the uninstall entry that holds a key of someone else's stay. The installer made
# Zintaro the screensaver: that setting goes, and the screensaver is switched off. So does the one in SYSTEM.INI,
# where Windows 9x keeps it (here in capitals, as the short names of those systems are).
check_equal "setup: the current screensaver" "$(reg_value "$desktop" SCRNSAVE.EXE)" 'C:\windows\Zintaro.scr'
reg_ add "$desktop" /v ScreenSaveActive /d 1 /f
printf '[boot]\r\nSCRNSAVE.EXE=C:\\WINDOWS\\ZINTARO.SCR\r\n' >>"$windows/system.ini"
answer yes Return Return
(cd "$windows" && find Zintaro.scr Orbenta 2>/dev/null | LC_ALL=C sort) >"$work/left"
printf '%s\n' Orbenta Orbenta/pictureFrames Orbenta/pictureFrames/Backup Orbenta/pictureFrames/Backup/keep.txt \
  >"$work/left.wanted"
check_same "yes: files left" "$work/left.wanted" "$work/left"
for key in 'HKCU\Software\Orbenta\Zintaro' 'HKCR\Applications\Zintaro.scr' 'HKCR\pfa_auto_file' 'HKCR\.pfa' \
  'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.pfa' \
  'HKCR\MIME\Database\Content Type\application/x-ztr-pfa'; do
  if has_key "$key"; then fail "yes: $key is still there"; else pass; fi
done
check_equal "yes: the question named it" "$(grep -c 'AppData\\Roaming\\Orbenta\\pictureFrames" are removed as well' "$work/yes.question")" 1
check_equal "yes: the user's own library is gone" "$([ -e "$user_maker" ] && echo there)" ""
check_equal "yes: the other program's key" "$(reg_value 'HKCU\Software\Orbenta\Other Program' kept)" yes
check_equal "yes: the uninstall entry with a subkey" \
  "$(reg_value 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Zintaro\Patch' kept)" yes
check_equal "yes: the screensaver setting" "$(reg_value "$desktop" SCRNSAVE.EXE)" ""
check_equal "yes: the screensaver switched off" "$(reg_value "$desktop" ScreenSaveActive)" 0
check_equal "yes: SYSTEM.INI's screensaver" "$(grep -ci 'SCRNSAVE' "$windows/system.ini")" 0
check_equal "yes: the rest of SYSTEM.INI" "$(grep -c '^MPEGVideo=' "$windows/system.ini")" 1
check_equal "yes: trace lines before the seven stages" "$(tr -d '\r' <"$work/yes.log" | sed -E 's/^Uninstaller\.cpp\([0-9]+\)$/T/')" \
  "$(printf 'T\nT\nT\nT\nT\nT\nT')"

# --- Again: nothing left to remove, nothing else touched (another screensaver the user chose since stays), and the
# final message all the same.
reg_ add "$desktop" /v SCRNSAVE.EXE /d 'C:\windows\system32\Other.scr' /f
reg_ add "$desktop" /v ScreenSaveActive /d 1 /f
printf '[boot]\r\nSCRNSAVE.EXE=C:\\WINDOWS\\SYSTEM\\OTHER.SCR\r\n' >>"$windows/system.ini"
file_state "$work/files.before-again"
registry_state "$work/keys.before-again"
answer again Return Return
file_state "$work/files.after-again"
registry_state "$work/keys.after-again"
check_same "again: files" "$work/files.before-again" "$work/files.after-again"
check_same "again: keys" "$work/keys.before-again" "$work/keys.after-again"

# --- Held: another program (a virus scanner, a backup) holds a file of the user's library with share mode 0 for
# longer than the uninstaller waits. The last box says the removal is incomplete and names that file; everything
# else goes, the screensaver setting that named Zintaro too.
clear_product
wine "$dist/ZintaroSetup.exe" /S </dev/null >/dev/null 2>&1
check_equal "held: installer's exit code" $? 0
mkdir -p "$user_library"
cp -R "$library/starter/." "$library/Jiglet.cfg" "$user_library/"
held="$user_library/instances.cfg"
held_windows=$(winepath -w "$held" 2>/dev/null)
ready="$work/held.ready"
rm -f "$ready"
wine "$holder" 60 "$(winepath -w "$ready" 2>/dev/null)" "$held_windows" </dev/null >"$work/holder.out" 2>&1 &
holder_pid=$!
if wait_for 30 test -e "$ready"; then pass; else fail "held: the holder did not take the file"; fi
answer held Return Return "Removal incomplete"
check_equal "held: the last box names the held file" \
  "$(grep -cxF "$held_windows (in use by another program)" "$work/held.final")" 1
check_equal "held: and what to do" \
  "$(grep -cxF 'Close the programs that use them, then run the uninstaller again.' "$work/held.final")" 1
check_equal "held: it names nothing else" "$(grep -c '^C:' "$work/held.final")" 1
check "held: the held file is still there" test -f "$held"
(cd "$windows" && find Zintaro.scr Orbenta 2>/dev/null; cd "$user_maker/.." && find Orbenta) | LC_ALL=C sort \
  >"$work/held.left"
printf '%s\n' Orbenta Orbenta/pictureFrames Orbenta/pictureFrames/instances.cfg >"$work/held.left.wanted"
check_same "held: files left" "$work/held.left.wanted" "$work/held.left"
check_equal "held: the screensaver setting" "$(reg_value "$desktop" SCRNSAVE.EXE)" ""
check_equal "held: the screensaver switched off" "$(reg_value "$desktop" ScreenSaveActive)" 0
rm -f "$ready" # the holder lets go
wait "$holder_pid" 2>/dev/null

finish "final boxes in $work/*.png"
