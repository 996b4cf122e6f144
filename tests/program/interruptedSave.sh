#!/usr/bin/env bash
# The configuration tool on a library whose last save a power failure cut short: the saver (the library's own
# code, run under Wine) installs a friend's picture frame and saves, and the power goes after a named step of the
# save, leaving its temporary files and its commit record in the library folder. Cut after the record, the tool
# shows the library as saved and "Done" keeps it; cut before it, the tool shows the library as it was, and "Done"
# clears what the cut save left. The installed product is laid out afresh before each case and at the end.
#   interruptedSave.sh <Zintaro.scr> <wintool.exe> <librarysaver.exe> <archivetool.exe> <native build> <work folder>
set -uo pipefail
scr=$1 wintool=$2 saver=$3 archivetool=$4 native=$5 work=$6
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"
caption="Zintaro (www.orbenta.example)"
# The user's own library, made as a first start makes it: the installed classes and the starter library.
library="$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta\pictureFrames"
folder=$(winepath -u "$library" 2>/dev/null)
installed="$WINEPREFIX/drive_c/windows/Orbenta/pictureFrames"
reset() { "$here/scripts/install-prefix" "$WINEPREFIX" "$(dirname "$scr")" "$native" >/dev/null; }
fresh() {
  reset
  mkdir -p "$folder"
  find "$installed" -maxdepth 1 -type f -exec cp -p {} "$folder/" \;
  cp -pR "$installed/starter/." "$folder/"
}
trap reset EXIT
listing() { "$run" "$archivetool" list "$library" | tr -d '\r'; }
leftovers() { # the names a save leaves behind when it is cut short
  local f
  for f in library.commit instances.cfg.tmp textures.cfg.tmp; do [ -e "$folder/$f" ] && echo "$f"; done
}
none_left() { [ -z "$(leftovers)" ]; }

pid=
dialog=
start() { # <name>: starts the tool on a first start's settings and waits for its dialog
  "$run" reg delete 'HKCU\Software\Orbenta\Zintaro' /f >/dev/null 2>&1
  "$run" --log "$work/$1.log" "$scr" >/dev/null 2>&1 &
  pid=$!
  dialog=$("$run" "$wintool" find "$caption" 60 | tr -d '\r')
}
text_of() { "$run" "$wintool" state "$dialog" "$1" | tr -d '\r' | cut -d' ' -f4-; }
counts() { # <id> <count>: waits until the counter shows "… of <count>"
  for _ in $(seq 50); do [[ "$(text_of "$1")" == *" of $2" ]] && return 0; sleep 0.1; done
  echo "  item $1 shows '$(text_of "$1")', wanted a count of $2"
  return 1
}
done_ends() { # clicks "Done" and waits for the tool to end
  local l t r b
  read -r l t r b < <("$run" "$wintool" rect "$dialog" 1048 | tr -d '\r')
  xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
# cut_save <step>: a fresh product, then the friend's picture frame installed and saved until the power goes
cut_save() {
  fresh
  mkdir -p "$WINEPREFIX/drive_c/mail"
  "$run" "$archivetool" make "$library" inst0001 'C:\mail\friend.pfa' || echo "FAIL archivetool make"
  before=$(listing)
  saved=$(md5sum "$folder"/{instances,textures}.cfg)
  "$run" "$saver" cut "$library" 'C:\mail\friend.pfa' "$1"
}

# ---- cut after the commit record: the save happened ----
cut_save "flush library.commit"
frames=$(wc -l <<<"$before")
check "the record and both temporary files are left ($(leftovers | tr '\n' ' '))" [ "$(leftovers | wc -l)" -eq 3 ]
check "the library's files are the old ones" [ "$(md5sum "$folder"/{instances,textures}.cfg)" = "$saved" ]
start committed
check "the tool opens" test -n "$dialog"
check "it shows the saved picture frames" counts 1115 $((frames + 1))
check "and the saved pictures" counts 1116 $((frames + 1))
check "the start finished the save" none_left
check "finishing is logged" grep -q "^Finishing the library's last save" "$work/committed.log"
import -window root "$work/committed.png"
check "Done ends the tool" done_ends
after=$(listing)
added=$(comm -13 <(sort <<<"$before") <(sort <<<"$after"))
check "the library keeps the friend's picture frame ($added)" [ "$(wc -l <<<"$after")" -eq $((frames + 1)) ]
check "named as installed" grep -qE '^inst[0-9]{4} tex[0-9]{4} ' <<<"$added"
check "nothing of the cut save is left after Done" none_left
for f in instances.cfg textures.cfg; do
  check "$f enciphered" [ "$(head -c 4 "$folder/$f")" = kwcr ]
done
start again
check "a new start shows the same" counts 1115 $((frames + 1))
check "Done again" done_ends

# ---- cut before the commit record: the save never happened ----
cut_save "write library.commit"
check "a torn record and both temporary files are left ($(leftovers | tr '\n' ' '))" [ "$(leftovers | wc -l)" -eq 3 ]
check "the torn record holds only zeros" [ -z "$(tr -d '\0' <"$folder/library.commit")" ]
start uncommitted
check "the tool opens on the cut save" test -n "$dialog"
check "it shows the picture frames of before" counts 1115 "$frames"
check "and the pictures of before" counts 1116 "$frames"
import -window root "$work/uncommitted.png"
check "Done ends the tool there too" done_ends
check "Done removed what the cut save left" none_left
# Its pictures' sources now name the user's copies (the start points them there); the frames and pictures are the same.
check "the library is the one of before" [ "$(listing | cut -d' ' -f1,2)" = "$(cut -d' ' -f1,2 <<<"$before")" ]
check "clearing is logged" grep -q "^Removed what an unfinished save of the library left" "$work/uncommitted.log"

finish "screenshots in $work"
