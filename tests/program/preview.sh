#!/usr/bin/env bash
# The preview in the display settings' small area: /p draws the dancing figure into a child of a window this test
# creates, and ends when that window is destroyed. This Wine does not show a GL child window on the X screen, so
# the test build's frame capture is read instead of a screenshot.
set -uo pipefail
scr=$1 wintool=$2 work=$3
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"

handle_file="$work/host.txt"
wintool host 200 150 "$(zt_winpath "$handle_file")" >/dev/null 2>&1 &
host=$!
wait_for 20 test -s "$handle_file" || { echo "FAIL no host window"; exit 1; }
parent=$(tr -d '\r\n' < "$handle_file")

capture="$work/frame.ppm"
ZINTARO_FRAME_CAPTURE=$(zt_winpath "$capture") "$run" --log "$work/preview.log" "$scr" /p "$parent" >/dev/null 2>&1 &
pid=$!
lit() { [ -s "$capture" ] && above "$(mean_of "$capture" 100x110+50+20)" 0.04; }
check "the preview draws the figure" wait_for 30 lit
check "into a child of the parent's size" [ "$(identify -format '%wx%h' "$capture" 2>/dev/null)" = 200x150 ]
cp "$capture" "$work/first.ppm"
check "with its photo and colours" above "$(colours_of "$work/first.ppm" 100x110+50+20)" 150
check "coloured, not grey" above "$(saturation_of "$work/first.ppm" 100x110+50+20)" 0.12
sleep 1.5
cp "$capture" "$work/second.ppm"
check "it dances" above "$(differing "$work/first.ppm" "$work/second.ppm")" 100
check "the preview has no banner" [ "$(white_of "$work/second.ppm" 200x12+0+138)" = 0 ]
check "the preview keeps running" running "$pid"

rm -f "$handle_file" # the host destroys its window
check "the preview ends with its parent" ended "$pid" 15
wait "$pid"
check "and exits normally" [ $? = 0 ]
wait "$host"

finish "frames in $work"
