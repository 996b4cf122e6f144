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
here=$(cd "$(dirname "$0")/../.." && pwd)
run="$here/scripts/wine-run"
# shellcheck source=../../scripts/wine-env.sh
source "$here/scripts/wine-env.sh"
rm -rf "$work"
mkdir -p "$work"
failures=0 passed=0
check() { # <name> <condition...>
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failures=$((failures + 1)); fi
}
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
  dialog=$("$run" "$wintool" find "$caption" 60 | tr -d '\r')
}
ended() { # <seconds>
  local i
  for i in $(seq $(($1 * 10))); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

# item <id>: "enabled visible position text" of a dialog item.
item() { "$run" "$wintool" state "$dialog" "$1" | tr -d '\r'; }
text_of() { item "$1" | cut -d' ' -f4-; }
position_of() { item "$1" | cut -d' ' -f3; }
enabled() { [ "$(item "$1" | cut -d' ' -f1)" = 1 ]; }
# shows <id> <text> [seconds]: waits until the item shows the text.
shows() {
  local i
  for i in $(seq $((${3:-5} * 10))); do [ "$(text_of "$1")" = "$2" ] && return 0; sleep 0.1; done
  echo "  item $1 shows '$(text_of "$1")', wanted '$2'"
  return 1
}
centre_of() { # <handle> [item]: sets x, y; false when there is no such window
  local l t r b answer
  answer=$("$run" "$wintool" rect "$@" 2>/dev/null | tr -d '\r') || return 1
  read -r l t r b <<<"$answer"
  x=$(((l + r) / 2)) y=$(((t + b) / 2))
}
click_item() { centre_of "$dialog" "$1"; xdotool mousemove "$x" "$y" click 1; }
# The run-time buttons in the order they are made: four arrows, then six colour buttons.
button_centre() { # <index>
  local v l t r b
  read -r v l t r b <<<"$("$run" "$wintool" children "$dialog" "Orbenta Button Class" | tr -d '\r' | sed -n "$(($1 + 1))p")"
  x=$(((l + r) / 2)) y=$(((t + b) / 2)) visible=$v
}
cropper_origin() {
  local v r b
  read -r v cx cy r b <<<"$("$run" "$wintool" children "$dialog" "Orbenta ImageCropper Class" | tr -d '\r')"
}
window_of() { "$run" "$wintool" find "$1" 20 | tr -d '\r'; }
gone() { # <caption>: waits until no window has it
  local i
  for i in $(seq 50); do "$run" "$wintool" find "$1" 0.1 >/dev/null 2>&1 || return 0; sleep 0.1; done
  return 1
}
answer_box() { # <caption> <button id>: clicks a button of a message box once it shows
  local box
  box=$(window_of "$1") || return 1
  sleep 0.5
  centre_of "$box" "$2" && xdotool mousemove "$x" "$y" click 1
}
type_into() { # <field id> <text>: replaces the field's text
  click_item "$1"
  xdotool key End shift+Home BackSpace
  xdotool type --delay 20 "$2"
}
# changes <file> <old copy> [seconds]: waits until the file's bytes differ from the copy.
changes() {
  local i
  for i in $(seq $((${3:-6} * 10))); do ! cmp -s "$1" "$2" && return 0; sleep 0.1; done
  return 1
}
jpeg_size() { identify -format '%m %wx%h' "$1" 2>/dev/null; }
# share <ppm> <fx condition>: the share of the preview's pixels that meet the condition.
share() { convert "$1" -fx "($2)?1:0" -format '%[fx:mean]' info: 2>/dev/null; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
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
  local i
  rm -f "$capture"
  for i in $(seq 50); do [ -s "$capture" ] && break; sleep 0.1; done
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
  check "item $id disabled" bash -c "! [ \"\$(\"$run\" \"$wintool\" state $dialog $id | cut -d' ' -f1)\" = 1 ]"
done
check "frequency at 50" test "$(position_of 1003)" = 50
check "play time at 50" test "$(position_of 1004)" = 50
import -window root "$work/empty.png"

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
centre_of "$open" 1148 || centre_of "$open" 1152
xdotool mousemove "$x" "$y" click 1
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
  centre_of "$chooser" "${field%%:*}"
  xdotool mousemove "$x" "$y" click 1
  xdotool key End BackSpace BackSpace BackSpace
  xdotool type "${field#*:}"
  xdotool key Tab
done
centre_of "$chooser" 1
xdotool mousemove "$x" "$y" click 1
gone Color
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
answer_box "Are you sure?" 7
check "No keeps it" shows 1115 "2 of 2"
click_item 1090
answer_box "Are you sure?" 6
check "Yes deletes it" shows 1115 "1 of 1"
check "the arrows hide" bash -c "\"$run\" \"$wintool\" children $dialog 'Orbenta Button Class' | head -1 | grep -q '^0'"
import -window root "$work/configured.png"

# ---- Done saves; a new start shows the same library ----
click_item 1048
check "Done ends the tool" ended 20
check "instances.cfg enciphered" test "$(head -c 4 "$library/instances.cfg")" = kwcr
check "textures.cfg enciphered" test "$(head -c 4 "$library/textures.cfg")" = kwcr
start again
check "the picture frame is back" shows 1115 "1 of 1" 10
check "with its class" shows 1040 "Gold Frame"
check "with its description" shows 1101 "Grandma"
check "the picture is back" shows 1116 "1 of 1"
check "with its description too" shows 1027 "Beach"
check "editable from the library's copy" shows 1088 ""
import -window root "$work/restarted.png"

# ---- mailed through the loopback service, and installed from what it received ----
service="$build/tools/submission-service/zt_submission_service"
mkdir -p "$work/store" "$work/mails"
ZT_SENDMAIL_OUT="$work/mails" "$service" --store "$work/store" --port 0 --port-file "$work/port" --timeout 5 \
  --sendmail "$here/tests/submission-service/sendmail-stand-in -t -i" >"$work/service.log" 2>&1 &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
export ZT_TEST_SUBMISSION_PORT
ZT_TEST_SUBMISSION_PORT=$(cat "$work/port" 2>/dev/null)
click_item 1048
check "Done again" ended 20
start mail
click_item 1080
email=$(window_of "Email Picture Frame")
check "email dialog" test -n "$email"
for field in "1111:Ann Example" "1112:ann@example.org" "1113:Bob Example" "1114:bob@example.org"; do
  centre_of "$email" "${field%%:*}"
  xdotool mousemove "$x" "$y" click 1
  xdotool key End shift+Home BackSpace
  xdotool type --delay 10 -- "${field#*:}"
done
centre_of "$email" 1
xdotool mousemove "$x" "$y" click 1
sent=$(window_of "Success!")
check "mailed" test -n "$sent"
[ -n "$sent" ] && zt_key_until_closed "$wintool" "$sent" Return
mailed=$(find "$work/store" -name '*.pfa' | head -1)
check "the service stored the archive" test -n "$mailed"
click_item 1048
check "Done after mailing" ended 20

"$run" --log "$work/received.log" "$scr" -f "$(zt_winpath "$mailed")" >/dev/null 2>&1 &
pid=$!
box=$(window_of Zintaro)
check "the installation succeeds" bash -c "\"$run\" \"$wintool\" text $box | grep -q 'successfully installed'"
[ -n "$box" ] && zt_key_until_closed "$wintool" "$box" Return
dialog=$("$run" "$wintool" find "$caption" 60 | tr -d '\r')
check "the tool opens on the received picture frame" shows 1115 "2 of 2" 20
check "with the sender's description" shows 1101 "Grandma"
check "and the sender's class" shows 1040 "Gold Frame"
click_item 1048
check "Done after installing" ended 20

echo "configurationTool: $passed passed, $failures failed (screenshots in $work)"
[ "$failures" -eq 0 ]
