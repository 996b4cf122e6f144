#!/usr/bin/env bash
# The faults a Windows machine has every day, met by the real Zintaro.scr as a user meets them: a library file held
# with no sharing (as scanners and backup tools hold files) while the tool starts and at "Done", briefly and for
# long; a read-only library file; two configuration tools, and a received archive while the tool is open; and the
# user's %APPDATA%\Orbenta on a small full disk at the first start and for a received archive. Every case ends with
# the library whole (as it was, or with the user's change), and every failure in a box, kept as a screenshot. A
# picture file held while its new crop is written, and New Picture on the full disk, are there too.
#   everydayFaults.sh <Zintaro.scr> <wintool.exe> <holdfile.exe> <archivetool.exe> <native build> <work folder>
set -uo pipefail
scr=$1 wintool=$2 holdfile=$3 archivetool=$4 native=$5 work=$6
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"
caption="Zintaro (www.orbenta.example)"
library="$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta\pictureFrames"
folder=$(winepath -u "$library" 2>/dev/null)
orbenta=$(dirname "$folder")
reset() {
  mountpoint -q "$orbenta" && umount "$orbenta"
  "$here/scripts/install-prefix" "$WINEPREFIX" "$(dirname "$scr")" "$native" >/dev/null
}
trap 'let_go; reset' EXIT
listing() { "$run" "$archivetool" list "$library" | tr -d '\r'; }
frames() { listing | grep -c '^inst'; }
sums() { md5sum "$folder"/instances.cfg "$folder"/textures.cfg 2>/dev/null; }

ready="$work/held" holder=
hold() { # <seconds> <file of the library>...: returns once the files are held
  local seconds=$1 files=() f
  shift
  for f in "$@"; do files+=("$library\\$f"); done
  rm -f "$ready"
  "$run" "$holdfile" "$seconds" "$(zt_winpath "$ready")" "${files[@]}" >/dev/null 2>&1 &
  holder=$!
  wait_for 20 test -e "$ready"
}
let_go() { [ -z "$holder" ] || { rm -f "$ready"; ended "$holder" 10; wait "$holder" 2>/dev/null; holder=; }; }

pid= dialog=
start() { # <name> [options]: the program, from the test's folder as its current directory
  (cd "$work" && exec "$run" --log "$work/$1.log" "$scr" "${@:2}" >/dev/null 2>&1) &
  pid=$!
}
tool_opens() { dialog=$(find_window "$caption" 60) && [ -n "$dialog" ]; }
counter() { wintool state "$dialog" 1115 | cut -d' ' -f4-; }
box_says() { # <caption> <name> <text>: the box comes, shows the text; its text and a screenshot are kept
  local box
  box=$(find_window "$1" 30) || { fail "$2: no box \"$1\""; return 1; }
  wintool text "$box" >"$work/$2.box"
  shot "$work/$2.png"
  check "$2: the box says \"$3\" ($(tr '\n' ' ' <"$work/$2.box"))" grep -qF "$3" "$work/$2.box"
  boxed=$box
}
click_done() { click "$dialog" 1048; }
ends() { ended "$pid" "${1:-30}"; }
new_frame() { # one more picture frame, as the user makes it
  local before
  before=$(counter)
  click "$dialog" 1089
  wait_for 10 not [ "$(counter)" = "$before" ]
}

reset
wine reg delete 'HKCU\Software\Orbenta' /f >/dev/null 2>&1
start first
check "the first start opens the tool" tool_opens
click_done
check "and Done ends it" ends
count=$(frames)
check "the first start made the library ($count picture frames)" [ "$count" -gt 0 ]

# ---- a library file held while the tool starts: not taken for no picture frames, the user is told ----
for file in instances.cfg textures.cfg; do
  before=$(sums)
  hold 10 "$file"
  start "held-$file"
  box_says Zintaro "held-$file" "\"$file\" is in use by another program"
  press_until_closed "$boxed" Return
  check "held $file: the tool opens read-only" tool_opens
  click_done
  box_says Zintaro "held-$file-done" "Your changes were not saved"
  press_until_closed "$boxed" Return
  check "held $file: Done ends it" ends
  let_go
  check "held $file: nothing was saved over the library" [ "$(sums)" = "$before" ]
  check "held $file: the library is whole ($(frames))" [ "$(frames)" -eq "$count" ]
done

# ---- held for two seconds at Done: waited for, and saved ----
start briefly
tool_opens
check "briefly: a new picture frame" new_frame
hold 2 instances.cfg
click_done
check "briefly: Done saves once the hold ends and closes the tool" ends
let_go
count=$((count + 1))
check "briefly: the new picture frame is saved ($(frames))" [ "$(frames)" -eq "$count" ]

# ---- held for long at Done: a box, the tool stays, Try Again saves once it is free ----
start long
tool_opens
new_frame
hold 60 instances.cfg
click_done
box_says "Zintaro couldn't save" long "\"instances.cfg\" is in use by another program"
check "long: the tool stays open" running "$pid"
let_go
press_until_closed "$boxed" Return
check "long: Try Again saves and closes the tool" ends
count=$((count + 1))
check "long: nothing was lost ($(frames))" [ "$(frames)" -eq "$count" ]

# ---- the picture files held while a new crop is written: the crop is not recorded, and the user is told ----
before=$(sums)
start crop
tool_opens
hold 60 $(cd "$folder" && ls | grep -E '^tex[0-9]{4}$')
click "$dialog" 1094
box_says "Couldn't save the picture" crop "could not be saved: \"tex"
check "crop: the box says the picture is in use" grep -q "is in use by another program" "$work/crop.box"
press_until_closed "$boxed" Return
let_go
click_done
check "crop: Done ends the tool" ends
check "crop: the crop its file does not show is not recorded" [ "$(sums)" = "$before" ]

# ---- a read-only library file: a box; Cancel goes back to the tool with the change, which is saved later ----
chmod a-w "$folder/instances.cfg"
start readonly
tool_opens
new_frame
click_done
box_says "Zintaro couldn't save" readonly "\"instances.cfg\" is read-only"
press_until_closed "$boxed" Escape
check "read-only: Cancel goes back to the tool" running "$pid"
chmod u+w "$folder/instances.cfg"
click_done
check "read-only: Done saves once the file may be written" ends
count=$((count + 1))
check "read-only: nothing was lost ($(frames))" [ "$(frames)" -eq "$count" ]

# ---- a received archive on a read-only library: not installed, and said why ----
mkdir -p "$WINEPREFIX/drive_c/mail"
"$run" "$archivetool" make "$library" inst0001 'C:\mail\friend.pfa' || fail "archivetool make"
chmod a-w "$folder/instances.cfg"
before=$(sums)
start readonly-install -f 'C:\mail\friend.pfa'
box_says Zintaro readonly-install "could not be saved with it: \"instances.cfg\" is read-only"
press_until_closed "$boxed" Return
check "read-only install: it ends" ends
chmod u+w "$folder/instances.cfg"
check "read-only install: the library files are as they were" [ "$(sums)" = "$before" ]
check "read-only install: no picture frame more ($(frames))" [ "$(frames)" -eq "$count" ]

# ---- two tools, and a received archive while the tool is open: one writer ----
start first-tool
tool_opens
first=$pid
start second-tool
box_says Zintaro second "open in another Zintaro window"
press_until_closed "$boxed" Return
check "second tool: it ends" ends
start received-while-open -f 'C:\mail\friend.pfa'
box_says Zintaro received-while-open "Your picture frames are open in the Zintaro configuration tool"
press_until_closed "$boxed" Return
check "received while open: it ends" ends
pid=$first
check "the first tool is still open" running "$pid"
click_done
check "the first tool ends" ends
check "the library is unchanged ($(frames))" [ "$(frames)" -eq "$count" ]

# ---- a full disk for a received archive: not installed, and said why; installed once there is room ----
reset
mkdir -p "$orbenta"
mount -t tmpfs -o size=2m tmpfs "$orbenta"
start full-setup
tool_opens
click_done
ends
count=$(frames)
dd if=/dev/zero of="$orbenta/filler" bs=4096 >/dev/null 2>&1
# Room for the received picture and its source copy, not for the library's files after them.
pages=$((($(stat -c %s "$folder/tex0000") + 4095) / 4096))
truncate -s -$(((2 * pages + 1) * 4096)) "$orbenta/filler"
before=$(sums)
start full-install -f 'C:\mail\friend.pfa'
box_says Zintaro full-install "could not be saved with it: the disk is full"
press_until_closed "$boxed" Return
check "full disk: it ends" ends
check "full disk: the library is as it was" [ "$(sums)" = "$before" ]
rm -f "$orbenta/filler"
start room-install -f 'C:\mail\friend.pfa'
box_says Zintaro room-install "Zintaro picture frame was successfully installed"
press_until_closed "$boxed" Return
tool_opens && click_done
check "room: the tool ends" ends
check "room: the friend's picture frame is in the library ($(frames))" [ "$(frames)" -eq $((count + 1)) ]

# ---- a full disk for New Picture and Done: the picture is not added, Done says what it could not save, and saves
# once there is room ----
count=$(frames)
cp "$native/content/pictureFrames/goldFace.jpg" "$WINEPREFIX/drive_c/mail/photo.jpg"
textures=$(ls "$folder" | grep -c '^tex')
sources=$(ls "$folder/images" | wc -l)
dd if=/dev/zero of="$orbenta/filler" bs=4096 >/dev/null 2>&1
truncate -s -4096 "$orbenta/filler"
start full-picture
tool_opens
pictures=$(wintool state "$dialog" 1116 | cut -d' ' -f4-)
click "$dialog" 1091
open=$(find_window Open 20)
check "new picture: the open-file dialog" test -n "$open"
{ centre_of "$open" 1148 || centre_of "$open" 1152; } && xdotool mousemove "$x" "$y" click 1
xdotool type --delay 10 'C:\mail\photo.jpg'
xdotool key Return
box_says "Couldn't add the picture" full-picture "The picture could not be added to your picture frames: the disk is full"
press_until_closed "$boxed" Return
check "new picture: no picture added" [ "$(wintool state "$dialog" 1116 | cut -d' ' -f4-)" = "$pictures" ]
check "new picture: no texture file of it left" [ "$(ls "$folder" | grep -c '^tex')" -eq "$textures" ]
check "new picture: no source copy of it left" [ "$(ls "$folder/images" | wc -l)" -eq "$sources" ]
new_frame
click_done
box_says "Zintaro couldn't save" full-done "could not be saved: the disk is full"
check "full disk at Done: the tool stays open" running "$pid"
rm -f "$orbenta/filler"
press_until_closed "$boxed" Return
check "full disk at Done: Try Again saves once there is room, and the tool ends" ends
check "full disk at Done: the new picture frame is saved ($(frames))" [ "$(frames)" -eq $((count + 1)) ]
umount "$orbenta"

# ---- a full disk at the first start: a box, nothing written anywhere else, whole at the next start ----
reset
mkdir -p "$orbenta"
mount -t tmpfs -o size=240k tmpfs "$orbenta"
start full-first
box_says Zintaro full-first "the disk is full"
press_until_closed "$boxed" Return
check "full first start: the tool opens" tool_opens
click_done
box_says Zintaro full-first-done "Your changes were not saved"
press_until_closed "$boxed" Return
check "full first start: Done ends it" ends
check "full first start: no library file in the current directory" \
  [ -z "$(find "$work" -maxdepth 1 \( -name '*.cfg' -o -name 'tex*' -o -name '*.tmp' \))" ]
umount "$orbenta"
start roomy-first
check "with room the next start opens the tool" tool_opens
click_done
ends
check "the library is whole ($(frames) picture frames)" [ "$(frames)" -gt 0 ]
check "every class file is whole" cmp -s "$folder/GoldFrame.msh" "$native/content/pictureFrames/GoldFrame.msh"
check "every picture is whole" cmp -s "$folder/goldFace.jpg" "$native/content/pictureFrames/goldFace.jpg"

finish "boxes and screenshots in $work"
