#!/usr/bin/env bash
# The configuration tool driven as a user would, with real mouse and keyboard input: an empty library, a first
# picture frame, a photograph from a folder with non-ASCII letters through the open-file dialog, a dragged and a
# reset crop, a colour from the colour chooser, a class change, a deletion, the arrows, the descriptions typed in,
# and "Done" saving what a new start shows again. The preview is a GL child window, which this Wine draws but does
# not show: its pixels come from the test program's frame capture.
# Then the picture frame is mailed through a loopback submission service, and the archive the service received is
# installed with -f, which opens the tool on it.
#   configurationTool.sh <ZintaroLoopback.scr> <wintool.exe> <native build> <work folder>
# The test program sends to 127.0.0.1 on the port in ZT_TEST_SUBMISSION_PORT.
set -uo pipefail
scr=$1 wintool=$2 build=$3 work=$4
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"
# The tests after this one read the shipped library: it is laid out again when this one ends.
service_pid=
trap 'kill "$service_pid" 2>/dev/null; "$here/scripts/install-prefix" "$WINEPREFIX" "$work" "$build" >/dev/null' EXIT
caption="Zintaro (www.orbenta.example)"
# The user's own library, in the user's application data folder.
library=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta\pictureFrames" 2>/dev/null)
key='HKCU\Software\Orbenta\Zintaro'
capture="$work/preview.ppm"

# A library with the installed classes only, and settings of a first start.
empty_library() {
  mkdir -p "$library"
  rm -f "$library/instances.cfg" "$library/textures.cfg" "$library"/tex[0-9]* "$library/instance"
  rm -rf "$library/images"
  "$run" reg delete "$key" /f >/dev/null 2>&1
}

pid=
dialog=
start() { # <name> [arguments]: starts the tool and waits for its dialog
  local name=$1
  shift
  rm -f "$capture"
  ZINTARO_FRAME_CAPTURE=$(zt_winpath "$capture") "$run" --log "$work/$name.log" "$scr" "$@" >/dev/null 2>&1 &
  pid=$!
  dialog=$(find_window "$caption")
}

# item <id>: "enabled visible position text" of a dialog item.
item() { wintool state "$dialog" "$1"; }
text_of() { item "$1" | cut -d' ' -f4-; }
position_of() { item "$1" | cut -d' ' -f3; }
enabled() { [ "$(item "$1" | cut -d' ' -f1)" = 1 ]; }
# shows <id> <text> [seconds]: waits until the item shows the text.
shows() {
  wait_for "${3:-5}" showing "$1" "$2" && return 0
  echo "  item $1 shows '$(text_of "$1")', wanted '$2'"
  return 1
}
showing() { [ "$(text_of "$1")" = "$2" ]; }
click_item() { click "$dialog" "$1"; }
# The run-time buttons in the order they are made: four arrows, then six colour buttons.
button_centre() { # <index>
  local v l t r b
  read -r v l t r b <<<"$(wintool children "$dialog" "Orbenta Button Class" | sed -n "$(($1 + 1))p")"
  x=$(((l + r) / 2)) y=$(((t + b) / 2)) visible=$v
}
cropper_origin() {
  local v r b
  read -r v cx cy r b <<<"$(wintool children "$dialog" "Orbenta ImageCropper Class")"
}
window_of() { find_window "$1" 20; }
sure() { # <button id>: answers "Are you sure?" with that button
  local box
  box=$(window_of "Are you sure?") && click_until_closed "$box" "$1"
}
# The run-time buttons' first line starts with the visibility of the first arrow.
arrows_hidden() { local first; first=$(wintool children "$dialog" 'Orbenta Button Class'); [ "${first:0:1}" = 0 ]; }
type_into() { # <field id> <text>: replaces the field's text
  click_item "$1"
  xdotool key End shift+Home BackSpace
  xdotool type --delay 20 "$2"
}
# changes <file> <old copy> [seconds]: waits until the file's bytes differ from the copy.
changes() { wait_for "${3:-6}" not cmp -s "$1" "$2"; }
says() { [ -n "$1" ] && grep -q "$2" <<<"$(wintool text "$1")"; } # <message box> <text>
jpeg_size() { identify -format '%m %wx%h' "$1" 2>/dev/null; }
# share <ppm> <fx condition>: the share of the preview's pixels that meet the condition.
share() { convert "$1" -fx "($2)?1:0" -format '%[fx:mean]' info: 2>/dev/null; }
# likeness <frame> <picture>: how much the frame's light and shade follow the picture's (normalised cross
# correlation of the two in grey, 1 for the same). The figure's colours tint the face, its shape stays.
# Only the middle is compared, where the face is whatever the figure's pose: the frame around it is no picture.
likeness() {
  convert "$1" -resize 256x256! -gravity center -crop 160x160+0+0 +repage -colorspace Gray "$work/likeness-a.png"
  convert "$2" -resize 256x256! -gravity center -crop 160x160+0+0 +repage -colorspace Gray "$work/likeness-b.png"
  compare -metric NCC "$work/likeness-a.png" "$work/likeness-b.png" null: 2>&1
}
# best_likeness <picture>: the closest of five frames in a row, as the figure moves in front of the camera.
best_likeness() {
  local i best=-1 l
  for i in 1 2 3 4 5; do
    fresh_capture "$work/frame$i.ppm"
    l=$(likeness "$work/frame$i.ppm" "$1")
    above "$l" "$best" && best=$l
  done
  echo "$best"
}
fresh_capture() { # <copy>: waits for the next captured frame and keeps it
  rm -f "$capture"
  wait_for 5 test -s "$capture"
  cp "$capture" "$1" 2>/dev/null
}
green='g>0.4&&g>2*r&&g>2*b'

# The user's photograph, tinted so that the preview's face can be told from the figure's own colours, in a folder
# whose name the narrow file functions reach only through the UTF-8 code page the manifest asks for.
photos="$work/Fotos Müller 写真"
mkdir -p "$photos"
convert "$build/content/pictureFrames/images/image000.jpg" -resize 640x480! -fill magenta -colorize 70% \
  "$photos/Strand.jpg"

# ---- an empty library: everything off, "New Picture Frame" makes the first one ----
empty_library
start empty
check "dialog opens" test -n "$dialog"
check "no picture frames" shows 1115 "0 of 0"
check "no pictures" shows 1116 "0 of 0"
for id in 1040 1087 1101 1100 1090 1080 1003 1060 1059 1004 1061 1062 1092 1094 1027 1102; do
  check "item $id disabled" not enabled "$id"
done
check "frequency at 50" test "$(position_of 1003)" = 50
check "play time at 50" test "$(position_of 1004)" = 50
shot "$work/empty.png"

click_item 1089
check "first picture frame" shows 1115 "1 of 1"
check "named None (0)" shows 1101 "None (0)"
check "made from Jiglet" shows 1040 "Jiglet"
check "its controls enabled" enabled 1080
check "delete enabled" enabled 1090
fresh_capture "$work/before-photo.ppm"
check "the preview draws the figure" above "$(share "$work/before-photo.ppm" 'r+g+b>0.3')" 0.02

# ---- a photograph through the open-file dialog ----
# The open-file dialog starts in the folder the user last took a photograph from; the folder is given as a
# registry file, which carries its letters exactly (a command line would pass through the Unix locale).
printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"pictureDirectory"="%s"\r\n' \
  'HKEY_CURRENT_USER\Software\Orbenta\Zintaro' "$(zt_winpath "$photos" | sed 's/\\/\\\\/g')" |
  iconv -f UTF-8 -t UTF-16 >"$work/pictureDirectory.reg"
"$run" regedit /s "$(zt_winpath "$work/pictureDirectory.reg")"
click_item 1091
open=$(window_of "Open")
check "open-file dialog" test -n "$open"
# The file name field: a combo box's edit in the dialog of this era, a plain edit in the older one.
click "$open" 1148 || click "$open" 1152
xdotool type --delay 20 "Strand.jpg"
xdotool key Return
check "a picture" shows 1116 "1 of 1"
check "texture is a 256 x 256 JPEG" test "$(jpeg_size "$library/tex0000")" = "JPEG 256x256"
check "the library keeps a copy of the photograph" cmp -s "$photos/Strand.jpg" "$library/images/image000.jpg"
check "picture controls enabled" enabled 1094
check "picture named None (0)" shows 1027 "None (0)"
cp "$library/tex0000" "$work/tex-first"
fresh_capture "$work/with-photo.ppm"
# The frame's border and the letterbox bars match a little anyway: the face must follow the picture clearly more.
with=$(best_likeness "$work/tex-first")
without=$(likeness "$work/before-photo.ppm" "$work/tex-first")
check "the face shows the photograph ($with, before $without)" above "$(awk -v a="$with" -v b="$without" 'BEGIN { print a - b }')" 0.2

# The default crop of a 640 x 480 picture is (64, 48)-(576, 432): in the 256-pixel cropper, the square from
# (26, 26) to (230, 230). Dragging the bottom-right sphere inwards and waiting for the timer rewrites the texture.
cropper_origin
xdotool mousemove $((cx + 230)) $((cy + 230))
sleep 0.2
xdotool mousemove $((cx + 231)) $((cy + 231)) mousedown 1
xdotool mousemove $((cx + 200)) $((cy + 200))
sleep 0.1
xdotool mousemove $((cx + 180)) $((cy + 180)) mouseup 1
check "dragging rewrites the texture after the timer" changes "$library/tex0000" "$work/tex-first" 6
cp "$library/tex0000" "$work/tex-dragged"
click_item 1094
check "reset rewrites the texture at once" changes "$library/tex0000" "$work/tex-dragged" 2

# ---- a colour from the colour chooser ----
button_centre 4
xdotool mousemove "$x" "$y" click 1
chooser=$(window_of "Color")
check "colour chooser" test -n "$chooser"
for field in 706:0 707:255 708:0; do
  click "$chooser" "${field%%:*}"
  xdotool key End BackSpace BackSpace BackSpace
  xdotool type "${field#*:}"
  xdotool key Tab
done
click "$chooser" 1
wintool gone Color 5 >/dev/null
fresh_capture "$work/green.ppm"
check "the chosen colour reaches the preview" above "$(share "$work/green.ppm" "$green")" \
  "$(share "$work/with-photo.ppm" "$green")"

# ---- descriptions, a second frame, the arrows, a class change and a deletion ----
type_into 1101 "Grandma"
type_into 1027 "Beach"
click_item 1089
check "second picture frame" shows 1115 "2 of 2"
check "the new one is None (1)" shows 1101 "None (1)"
button_centre 0
check "frame arrows shown" test "$visible" = 1
xdotool mousemove "$x" "$y" click 1
check "previous arrow" shows 1115 "1 of 2"
check "description back" shows 1101 "Grandma"
button_centre 1
xdotool mousemove "$x" "$y" click 1
check "next arrow cycles" shows 1115 "2 of 2"
xdotool mousemove "$x" "$y" click 1
check "and round" shows 1115 "1 of 2"

click_item 1040
xdotool key G Return
check "class changed" shows 1040 "Gold Frame"
check "class change keeps the description" shows 1101 "Grandma"
check "and the counter" shows 1115 "1 of 2"

button_centre 1
xdotool mousemove "$x" "$y" click 1
check "on the second" shows 1115 "2 of 2"
click_item 1090
sure 7
check "No keeps it" shows 1115 "2 of 2"
click_item 1090
sure 6
check "Yes deletes it" shows 1115 "1 of 1"
check "the arrows hide" arrows_hidden
shot "$work/configured.png"

# ---- Done saves; a new start shows the same library ----
click_item 1048
check "Done ends the tool" ended "$pid" 20
check "instances.cfg enciphered" test "$(head -c 4 "$library/instances.cfg")" = kwcr
check "textures.cfg enciphered" test "$(head -c 4 "$library/textures.cfg")" = kwcr
start again
check "the picture frame is back" shows 1115 "1 of 1" 10
check "with its class" shows 1040 "Gold Frame"
check "with its description" shows 1101 "Grandma"
check "the picture is back" shows 1116 "1 of 1"
check "with its description too" shows 1027 "Beach"
check "editable from the library's copy" shows 1088 ""
shot "$work/restarted.png"

# ---- mailed through the loopback service, and installed from what it received ----
check "the submission service starts" \
  start_submission_service "$build/tools/submission-service/zt_submission_service" "$work"
export ZT_TEST_SUBMISSION_PORT=${service_port:-}
click_item 1048
check "Done again" ended "$pid" 20
start mail
click_item 1080
email=$(window_of "Email Picture Frame")
check "email dialog" test -n "$email"
for field in "1111:Ann Example" "1112:ann@example.org" "1113:Bob Example" "1114:bob@example.org"; do
  click "$email" "${field%%:*}"
  xdotool key End shift+Home BackSpace
  xdotool type --delay 10 -- "${field#*:}"
done
click "$email" 1
sent=$(window_of "Success!")
check "mailed" test -n "$sent"
[ -n "$sent" ] && press_until_closed "$sent" Return
mailed=$(find "$work/store" -name '*.pfa' | head -1)
check "the service stored the archive" test -n "$mailed"
click_item 1048
check "Done after mailing" ended "$pid" 20

"$run" --log "$work/received.log" "$scr" -f "$(zt_winpath "$mailed")" >/dev/null 2>&1 &
pid=$!
box=$(window_of Zintaro)
check "the installation succeeds" says "$box" 'successfully installed'
[ -n "$box" ] && press_until_closed "$box" Return
dialog=$(find_window "$caption")
check "the tool opens on the received picture frame" shows 1115 "2 of 2" 20
check "with the sender's description" shows 1101 "Grandma"
check "and the sender's class" shows 1040 "Gold Frame"
click_item 1048
check "Done after installing" ended "$pid" 20

finish "screenshots in $work"
