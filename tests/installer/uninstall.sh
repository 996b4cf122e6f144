#!/usr/bin/env bash
# Removes an installed Zintaro with Uninstaller.exe, answering its boxes from the keyboard as a user would: No
# changes nothing; Yes removes the product's files and keys and nothing of anyone else's; a second run finds nothing
# and still reports.
#   uninstall.sh <dist folder> <wintool.exe> <work folder>
set -uo pipefail
dist=$1 wintool=$2 work=$3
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

# answer <name> <key for the question> [<key for the final message>]: runs the uninstaller, answers its boxes and
# checks that it ends with 0. A box that does not come fails the check and the run is ended.
answer() {
  local name=$1 question=$2 final=${3:-} log="$work/$1.log"
  "$run" --log "$log" "$uninstaller" </dev/null >/dev/null 2>&1 &
  local pid=$!
  local box
  if box=$(find_window "Are you sure?" 30); then pass; else fail "$name: no question box"; fi
  wintool text "$box" >"$work/$name.question"
  [ "$name" = yes ] && [ -n "${ZT_UNINSTALLER_SHOT:-}" ] && shot "$ZT_UNINSTALLER_SHOT"
  press "$box" "$question"
  if [ -n "$final" ]; then
    if box=$(find_window "Removal complete" 30); then pass; else fail "$name: no final message"; fi
    [ "$name" = yes ] && [ -n "${ZT_FINAL_SHOT:-}" ] && shot "$ZT_FINAL_SHOT"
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
# the folders above it) and the uninstall entry that holds a key of someone else's stay.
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
check_equal "yes: trace lines before the seven stages" "$(tr -d '\r' <"$work/yes.log" | sed -E 's/^Uninstaller\.cpp\([0-9]+\)$/T/')" \
  "$(printf 'T\nT\nT\nT\nT\nT\nT')"

# --- Again: nothing left to remove, nothing else touched, and the final message all the same.
file_state "$work/files.before-again"
registry_state "$work/keys.before-again"
answer again Return Return
file_state "$work/files.after-again"
registry_state "$work/keys.after-again"
check_same "again: files" "$work/files.before-again" "$work/files.after-again"
check_same "again: keys" "$work/keys.before-again" "$work/keys.after-again"

finish
