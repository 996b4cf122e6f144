#!/usr/bin/env bash
# A library made with zintaro-config on Linux plays in the Windows program under Wine: the tool, driven with real
# X input on the Wine display, makes a picture frame from a PNG and gives a part a colour, "Done" saves; its user's
# part goes into the Windows user's library. The Windows screensaver and the Linux module then draw the same frame
# at the same time of the test clock, and the Windows configuration tool opens the picture frame.
set -uo pipefail
scr=$1 wintool=$2 tool=$3 module=$4 native=$5 dist=$6 work=$7
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"
# shellcheck source=frame-match.sh
source "$(dirname "$0")/frame-match.sh"
home="$work/home"
library=$(linux_library "$home")
layout="$work/layout"
children=()
# shellcheck source=tool-drive.sh
source "$(dirname "$0")/tool-drive.sh"
stop() {
  local pid
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  fresh
}
trap stop EXIT
fresh
unset XDG_DATA_HOME XDG_CONFIG_HOME

# The Linux user makes a picture frame in an empty library.
mkdir -p "$library"
convert -size 320x240 xc:'#e010e0' "$work/picture.png"
check "zintaro-config opens" start_tool HOME="$home"
click_on 1089 # New Picture Frame
check "the PNG is added through the file chooser" add_picture "$work/picture.png"
check "the colour chooser takes the colour" choose_colour color0 '#00ff00'
shot "$work/linux-tool.png"
check "Done closes the tool" press_done
check "Done saved the library" grep -q '^kwcr' "$library/instances.cfg"

# The same files in the Windows user's library, and the same choice in the program's settings.
copy_user_files "$library" "$windows_library"
index=$(sed -n 's/^Software\\Orbenta\\Zintaro\\index=//p' "$home/.config/zintaro/settings" 2>/dev/null)
"$run" reg delete "$key" /f >/dev/null 2>&1
"$run" reg add "$key" /v index /t REG_DWORD /d "${index:-0}" /f >/dev/null
windows_frame
linux_frame "$home"
frames_match
# What both draw is the Linux user's picture frame, in the colour chosen for its frame. (The figure tints its
# picture, so the PNG's magenta is told in the cropper below.)
check "the Windows frame shows the chosen colour" above "$(share_of "$work/windows-$at.png" green)" 0.002

# The Windows configuration tool opens the picture frame. Its preview is a GL child window, which this Wine draws
# but does not show on the screen: its frames come from the frame capture.
ZINTARO_FRAME_CAPTURE="$(zt_winpath "$work")\\windows-preview.ppm" \
  "$run" --log "$work/configure.log" "$scr" /c >/dev/null 2>&1 &
config_pid=$!
dialog=$(find_window "Zintaro (www.orbenta.example)" 60)
check "the Windows configuration tool opens" [ -n "$dialog" ]
check_equal "it counts the one picture frame" "$(wintool item "$dialog" 1115)" "1 of 1"
check_equal "and its one picture" "$(wintool item "$dialog" 1116)" "1 of 1"
check_equal "with the description the Linux tool gave it" "$(wintool item "$dialog" 1101)" "None (0)"
read -r _ left top right bottom <<<"$(wintool children "$dialog" "Orbenta ImageCropper Class")"
cropper_shows_png() {
  shot "$work/windows-tool.png"
  above "$(share_of "$work/windows-tool.png" magenta "$((right - left))x$((bottom - top))+$left+$top")" 0.5
}
check "its cropper shows the PNG" wait_for 10 cropper_shows_png
check "its preview draws a frame" wait_for 20 test -s "$work/windows-preview.ppm"
cp "$work/windows-preview.ppm" "$work/windows-preview-kept.ppm" 2>/dev/null
check "its preview shows the chosen colour" above "$(share_of "$work/windows-preview-kept.ppm" green)" 0.002
[ -z "$dialog" ] || click "$dialog" 1048 # Done
check "the Windows configuration tool ends" wait_for_exit "$config_pid" 30
finish "screenshots and frames in $work"
