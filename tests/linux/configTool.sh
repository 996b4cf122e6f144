#!/usr/bin/env bash
# zintaro-config as a user meets it, on a display of the test's own with real X input: a picture frame made in an
# empty library, a phone's photograph (a JPEG whose EXIF tag turns it upright) and a PNG added through the file
# chooser, the crop dragged by its centre sphere, a part's colour chosen in the colour chooser, "Done". Then the
# module plays what was saved: its frame and the tool's preview both show the chosen colour and the cropped PNG.
# Screenshots of the window at 100 % and 200 % are kept in the work folder.
set -uo pipefail
tool=$1 module=$2 work=$3
# shellcheck source=display.sh
source "$(dirname "$0")/display.sh"
# Room for the window at 200 %.
start_display 2048x1536x24
library="$HOME/.local/share/zintaro/pictureFrames"
mkdir -p "$library"
# No desktop helpers: the tool needs none of them.
export PATH=/usr/local/bin:/usr/bin:/bin

# The fixtures: a phone's photograph, green above blue when upright, stored turned a quarter anticlockwise with an
# EXIF block saying "turn a quarter clockwise to view" (orientation 6) right after the start of image; and a
# magenta PNG.
convert -size 200x150 xc:'#10c010' -size 200x150 xc:'#1010c0' -append -rotate -90 -quality 95 "$work/stored.jpg"
{
  head -c 2 "$work/stored.jpg"
  printf '\xff\xe1\x00\x22Exif\x00\x00II*\x00\x08\x00\x00\x00\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$work/stored.jpg"
} >"$work/phone.jpg"
convert -size 320x240 xc:'#e010e0' "$work/picture.png"

layout="$work/layout"
# shellcheck source=tool-drive.sh
source "$(dirname "$0")/tool-drive.sh"
check "the window opens" start_tool ZINTARO_TEST_CLOCK=100000,40 ZINTARO_FRAME_CAPTURE="$work/preview-%u.ppm"
shot "$work/empty.png"

click_on 1089 # New Picture Frame
check "the photograph is added through the file chooser" add_picture "$work/phone.jpg"
sleep 0.5
shot "$work/photograph.png"
read -r cx cy cw ch < <(awk '$1 == "cropper" { print $2, $3, $4, $5 }' "$layout")
top=$(convert "$work/photograph.png" -crop "20x20+$((cx + cw / 2 - 10))+$((cy + ch / 4))" +repage -format '%[fx:mean.g - mean.b]' info:)
bottom=$(convert "$work/photograph.png" -crop "20x20+$((cx + cw / 2 - 10))+$((cy + 3 * ch / 4 - 20))" +repage -format '%[fx:mean.b - mean.g]' info:)
check "the cropper shows the photograph upright (green above blue): $top $bottom" above "$top" 0.3
check "… and blue below" above "$bottom" 0.3

check "the PNG is added through the file chooser" add_picture "$work/picture.png"
# The second picture of an empty library.
texture="$library/tex0001"
wait_for 10 test -s "$texture"
before=$(md5sum <"$texture")
# The centre sphere dragged up and to the left.
xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2)) mousedown 1
for step in 1 2 3 4 5 6; do xdotool mousemove $((cx + cw / 2 - 6 * step)) $((cy + ch / 2 - 4 * step)); done
xdotool mouseup 1
check "the drag writes the new crop's texture" wait_for 10 changed_since "$texture" "$before"

check "the colour chooser takes the colour" choose_colour color0 '#00ff00'
sleep 1.5
shot "$work/window-100.png"
preview=$(ls -t "$work"/preview-*.ppm | head -n 1)
cp "$preview" "$work/preview.ppm"
check "Done closes the tool" press_done
check "Done saved the library" grep -q '^kwcr' "$library/instances.cfg"

# The module plays the saved picture frame.
ZINTARO_TEST_CLOCK=100000,40 ZINTARO_FRAME_CAPTURE="$work/module-%u.ppm" "$module" >"$work/module.log" 2>&1 &
module_pid=$!
children+=("$module_pid")
check "the module draws a frame" wait_for 60 test -s "$work/module-104000.ppm"
kill -TERM "$module_pid" 2>/dev/null
wait "$module_pid" 2>/dev/null
# The tool's preview and the module frame the figure differently (the preview close on its picture), so what is
# compared is what both must show: the chosen colour and the cropped PNG on the figure.
for frame in preview module-104000; do
  convert "$work/$frame.ppm" "$work/$frame.png"
  green=$(share_of "$work/$frame.png" green)
  magenta=$(share_of "$work/$frame.png" magenta)
  echo "$frame: green $green, magenta $magenta"
  check "the $frame shows the chosen colour" above "$green" 0.002
  check "the $frame shows the cropped PNG" above "$magenta" 0.01
done

# "Email": the form, then the user's mail program through xdg-email (a stand-in on the PATH that keeps what it was
# given); the attached archive installs in a second home.
mkdir -p "$work/bin" "$work/nobin"
cat >"$work/bin/xdg-email" <<STANDIN
#!/bin/sh
printf '%s\n' "\$@" >"$work/xdg-email.args"
while [ \$# -gt 0 ]; do [ "\$1" = --attach ] && /bin/cp "\$2" "$work/mailed.pfa"; shift; done
STANDIN
chmod +x "$work/bin/xdg-email"
# mail_with <PATH>: starts the tool, presses Email and fills the form.
mail_with() {
  start_tool PATH="$1" || return 1
  click_on 1080 # Email…
  wait_for 20 window_named "Email Picture Frame" || return 1
  wait_for 20 focused_on "Email Picture Frame" || return 1
  xdotool type --delay 5 "Ann Sender"
  xdotool key Tab
  xdotool type --delay 5 "ann@example.org"
  xdotool key Tab
  xdotool type --delay 5 "Bo Friend"
  xdotool key Tab
  xdotool type --delay 5 "bo@example.net"
  xdotool key Return
}
check "the email form opens and takes the addresses" mail_with "$work/bin"
check "the picture frame goes to the mail program" wait_for 20 test -s "$work/mailed.pfa"
check "to the recipient" grep -qx '"Bo Friend" <bo@example.net>' "$work/xdg-email.args"
check "with a subject" grep -qx -- '--subject' "$work/xdg-email.args"
check "and a text" grep -qx -- '--body' "$work/xdg-email.args"
check "the attachment is named after the picture frame" grep -q '/None (0)\.pfa$' "$work/xdg-email.args"
check "the form keeps the sender for the next time" grep -q 'ann@example.org' "$HOME/.config/zintaro/settings"
kill "$tool_pid" 2>/dev/null
wait "$tool_pid" 2>/dev/null
(export HOME="$work/home2" && cd / && env -u DISPLAY "$module" --install "$work/mailed.pfa") >"$work/install.log" 2>&1
check "the mailed picture frame installs in another home" grep -q 'successfully installed' "$work/install.log"
check "… into its library" grep -q '^kwcr' "$work/home2/.local/share/zintaro/pictureFrames/instances.cfg"
# Without a mail program the tool offers to save the picture frame as a file.
check "without xdg-email the form still opens" mail_with "$work/nobin"
check "the tool offers to save the picture frame instead" wait_for 20 window_named "Couldn't send picture frame!"
wait_for 20 focused_on "Couldn't send picture frame!"
xdotool key alt+y
check "the save dialog opens" wait_for 20 window_named "Save Picture Frame"
wait_for 20 focused_on "Save Picture Frame"
xdotool key ctrl+a
xdotool type --delay 5 "$work/saved.pfa"
xdotool key Return
check "the picture frame is saved where the user chose" wait_for 20 test -s "$work/saved.pfa"
check "and says so" wait_for 20 window_named "Picture frame saved"
wait_for 20 focused_on "Picture frame saved"
xdotool key Return
kill "$tool_pid" 2>/dev/null
wait "$tool_pid" 2>/dev/null

# The same window at 200 %.
check "the window opens at 200 %" start_tool QT_SCALE_FACTOR=2
sleep 1.5
shot "$work/window-200.png"
read -r px py pw ph < <(awk '$1 == 1099 { print $2, $3, $4, $5 }' "$layout")
check "the preview at 200 % is twice the size" [ "$pw" -ge 500 ]
check "the preview at 200 % is not black" above "$(mean_of "$work/window-200.png" "${pw}x${ph}+$px+$py")" 0.05
read -r dx dy dw dh < <(awk '$1 == 1048 { print $2, $3, $4, $5 }' "$layout")
check "the window at 200 % fits the screen with Done on it" [ $((dx + dw)) -le 2048 ] && [ $((dy + dh)) -le 1536 ]
kill "$tool_pid" 2>/dev/null
finish "screenshots in $work"
