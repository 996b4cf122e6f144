#!/usr/bin/env bash
# Installs received picture frame archives with the real Zintaro.scr -f, answering its message boxes as a user
# would, and checks the library, the log and the registry afterwards. The installed product is laid out afresh
# before and after, so that the other tests see the shipped library.
set -uo pipefail
scr=$1 wintool=$2 archivetool=$3 native=$4 work=$5
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"
# The user's own library, which the program makes at its first start from the starter library.
library="$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta\pictureFrames"
unixLibrary=$(winepath -u "$library" 2>/dev/null)
fresh() { "$here/scripts/install-prefix" "$WINEPREFIX" "$(dirname "$scr")" "$native" >/dev/null; }
trap fresh EXIT

# configured <name>: after a successful installation the configuration tool opens on the new picture frame, the
# last one ("n of n"); "Done" closes it.
configured() {
  local name=$1 dialog counter
  dialog=$(find_window "Zintaro (www.orbenta.example)")
  check "$name: the configuration tool opens" [ -n "$dialog" ]
  [ -n "$dialog" ] || return 1
  counter=$(wintool state "$dialog" 1115 | cut -d' ' -f4-)
  check "$name: on the new picture frame ($counter)" grep -qE '^([0-9]+) of \1$' <<<"$counter"
  click "$dialog" 1048
}

# install <name> <archive, Windows path> <expected box text>: runs -f, answers the box, leaves the log in $work
install() {
  local name=$1 archive=$2 want=$3
  "$run" --log "$work/$name.log" "$scr" -f "$archive" >/dev/null 2>&1 &
  local pid=$! box
  box=$(find_window Zintaro)
  if [ -z "$box" ]; then
    fail "$name: no message box"; kill "$pid" 2>/dev/null; wait "$pid"; return 1
  fi
  wintool text "$box" > "$work/$name.box"
  shot "$work/$name.png"
  press_until_closed "$box" Return
  if [ "$want" = "Zintaro picture frame was successfully installed" ]; then
    configured "$name"
  fi
  wait "$pid"
  local code=$?
  check "$name: exit code $code" [ "$code" -eq 0 ]
  check "$name: box says \"$want\" ($(tr '\n' '|' < "$work/$name.box"))" grep -qxF "$want" "$work/$name.box"
  check "$name: winMain exit logged" grep -q '^winMain exit' "$work/$name.log"
}

fresh
wine reg delete 'HKCU\Software\Orbenta' /f >/dev/null 2>&1
wine reg delete 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE /f >/dev/null 2>&1

# An archive that is not there: the user is told, and the first start has made the user's library.
mkdir -p "$WINEPREFIX/drive_c/mail"
install absent 'C:\mail\absent.pfa' "Zintaro picture frame was not installed"
# The command line reaches the program in lower case.
check "absent: the box names the reason" grep -qixF 'The file "C:\mail\absent.pfa" cannot be read.' "$work/absent.box"
check "absent: and so does the log" grep -qiF 'Installing "C:\mail\absent.pfa": Zintaro picture frame was not installed' \
  "$work/absent.log"
check "the user's library made from the starter library" grep -q '^Copied the starter library (8 files) from' \
  "$work/absent.log"

# A friend's Gold Frame, packed by the product's own writers from the starter library.
"$run" "$archivetool" make "$library" inst0001 'C:\mail\friend.pfa' || fail "archivetool make"
before=$("$run" "$archivetool" list "$library" | tr -d '\r')
face=$(awk '$1 == "inst0001" { print $2 }' <<<"$before")
image=0
while [ -e "$unixLibrary/images/image$(printf %03d $image).jpg" ]; do image=$((image + 1)); done
image=image$(printf %03d $image).jpg

install received 'C:\Mail\Friend.PFA' "Zintaro picture frame was successfully installed"
after=$("$run" "$archivetool" list "$library" | tr -d '\r')
added=$(comm -13 <(sort <<<"$before") <(sort <<<"$after"))
check "one new picture frame (got: $added)" [ "$(wc -l <<<"$added")" -eq 1 ]
read -r newInstance newTexture newSource <<<"$added"
check "new names $newInstance $newTexture" [ "$newInstance" = inst0003 ] && [ "$newTexture" = tex0003 ]
check "source picture $newSource" [ "$newSource" = "$library\\images\\$image" ]
check "picture extracted as tex0003" cmp -s "$unixLibrary/$face" "$unixLibrary/tex0003"
check "source copy in images/$image" cmp -s "$unixLibrary/$face" "$unixLibrary/images/$image"
for f in instances.cfg textures.cfg; do
  check "$f enciphered" [ "$(head -c 4 "$unixLibrary/$f")" = kwcr ]
  check "$f complete" [ ! -e "$unixLibrary/$f.tmp" ]
done
check "installation logged" grep -q '^instances.getCount() = 1' "$work/received.log"
desktop=$(reg_value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)
check "SCRNSAVE.EXE = $desktop" [ "$desktop" = 'C:\windows\Zintaro.scr' ]
# Reading the settings lays out the program's keys, one per picture frame, on a fresh system.
check "instance keys created by reading" wine reg query 'HKCU\Software\Orbenta\Zintaro\Instances\inst0002' >/dev/null 2>&1

# A broken archive: the user is told, nothing changes, and the screensaver is still registered.
wine reg delete 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE /f >/dev/null 2>&1
head -c 40 "$WINEPREFIX/drive_c/mail/friend.pfa" > "$WINEPREFIX/drive_c/mail/broken.pfa"
saved=$(md5sum "$unixLibrary/instances.cfg")
install broken 'C:\mail\broken.pfa' "Zintaro picture frame was not installed"
check "broken: the box says it is cut short" grep -qiF 'The archive "C:\mail\broken.pfa" is cut short' "$work/broken.box"
printf 'not a picture frame' >"$WINEPREFIX/drive_c/mail/letter.pfa"
install letter 'C:\mail\letter.pfa' "Zintaro picture frame was not installed"
check "letter: the box says it is no archive" \
  grep -qixF '"C:\mail\letter.pfa" is no Zintaro picture frame archive.' "$work/letter.box"
check "library unchanged" [ "$(md5sum "$unixLibrary/instances.cfg")" = "$saved" ]
check "still registered" [ "$(reg_value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" = 'C:\windows\Zintaro.scr' ]

# A friend's picture frame of a class this library lacks, from a program that did not send the class along: the
# question names the class and says the sender can send it again; Yes opens the user guide installed with the
# product (the prefix's .html files open with Wine's browser helper, whose browser is a stand-in that notes the
# address), and after either answer the program ends at once: no other box, nothing installed, nothing saved.
"$run" "$archivetool" make "$library" inst0001 'C:\mail\silver.pfa' 'Silver Frame' || fail "archivetool make, Silver Frame"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' "$work/browser.log" > "$work/browser"
chmod +x "$work/browser"
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser" /f >/dev/null 2>&1
wine reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null 2>&1
guide="$WINEPREFIX/drive_c/windows/Orbenta/Zintaro.html"
check "the user guide is installed" test -s "$guide"
# missing <name> <key>: runs -f on that archive and answers the question with the key.
missing() {
  local name=$1 key=$2 pid box code
  "$run" --log "$work/$name.log" "$scr" -f 'C:\mail\silver.pfa' >/dev/null 2>&1 &
  pid=$!
  box=$(find_window "Missing Picture Frame")
  if [ -z "$box" ]; then
    fail "$name: no question"; kill "$pid" 2>/dev/null; wait "$pid"; return 1
  fi
  wintool text "$box" > "$work/$name.box"
  shot "$work/$name.png"
  press_until_closed "$box" "$key"
  if ! ended "$pid" 20; then
    fail "$name: still running after the answer: $(wintool all Zintaro | tr '\n' ' ')"
    kill "$pid" 2>/dev/null
  fi
  wait "$pid"
  code=$?
  check "$name: exit code $code" [ "$code" -eq 0 ]
  check "$name: names the class ($(tr '\n' '|' < "$work/$name.box"))" grep -qF '"Silver Frame"' "$work/$name.box"
  check "$name: says the sender can send it again" grep -qF 'send it again from a current Zintaro' "$work/$name.box"
}
opened() { wait_for 10 grep -qE "$1" "$work/browser.log" 2>/dev/null; } # <pattern>: the browser stand-in got it
unchanged() { [ "$(md5sum "$unixLibrary"/{instances,textures}.cfg)" = "$saved" ] && [ "$("$run" "$archivetool" list "$library" | tr -d '\r')" = "$listed" ]; }
saved=$(md5sum "$unixLibrary"/{instances,textures}.cfg)
listed=$("$run" "$archivetool" list "$library" | tr -d '\r')
rm -f "$work/browser.log"
missing missing-no n
check "No: nothing opened" [ ! -e "$work/browser.log" ]
check "No: library and its files unchanged" unchanged
missing missing-yes Return
check "Yes: the installed user guide" opened '^file://.*/c:/windows/Orbenta/Zintaro.html$'
check "Yes: library and its files unchanged" unchanged
check "Yes: the shell reported no error" not grep -q 'could not be opened' "$work/missing-yes.log"

# The web address button of the configuration tool closes it and opens the same guide.
rm -f "$work/browser.log"
"$run" --log "$work/button.log" "$scr" -c >/dev/null 2>&1 &
pid=$!
dialog=$(find_window "Zintaro (www.orbenta.example)")
check "button: the configuration tool opens" [ -n "$dialog" ]
[ -n "$dialog" ] && click "$dialog" 1117
ended "$pid" 20 || kill "$pid" 2>/dev/null
wait "$pid"
check "button: the installed user guide" opened '^file://.*/c:/windows/Orbenta/Zintaro.html$'
wine reg delete 'HKCU\Software\Wine\WineBrowser' /v Browsers /f >/dev/null 2>&1
wine reg delete 'HKCR\.html' /f >/dev/null 2>&1

finish "logs in $work"
