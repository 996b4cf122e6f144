#!/usr/bin/env bash
# The module in a window of its own that is resized by real X requests: the frames follow the window's size, and
# the figure keeps its proportions (its outline in the frame of one time of the test clock is as wide for its
# height as in the window it started in) whether the window becomes wide or tall.
set -uo pipefail
module=$1 work=$2
# shellcheck source=display.sh
source "$(dirname "$0")/display.sh"
start_display
mkdir -p "$HOME/.config/zintaro"
# No banner over the figure's outline.
printf 'Software\\Orbenta\\Zintaro\\showHelp=0\n' >"$HOME/.config/zintaro/settings"
at=$((100000 + 12000))

# run <name> [- WIDTH HEIGHT]: the module at 1024 x 768 on the test clock, resized to WIDTH x HEIGHT as soon as its
# window is there, until it has written the frame of the time compared.
run() {
  local name=$1 pid id
  ZINTARO_TEST_CLOCK=100000,40 ZINTARO_FRAME_CAPTURE="$work/$name-%u.ppm" "$module" >"$work/$name.log" 2>&1 &
  pid=$!
  children+=("$pid")
  if [ $# -eq 4 ]; then
    wait_for 20 eval 'id=$(xdotool search --name "^Zintaro\$" 2>/dev/null | head -n 1); [ -n "$id" ]'
    xdotool windowsize "$id" "$3" "$4"
  fi
  wait_for 60 test -s "$work/$name-$at.ppm"
  local status=$?
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  convert "$work/$name-$at.ppm" "$work/$name.png" 2>/dev/null
  return $status
}
size_of() { identify -format '%w x %h' "$1" 2>/dev/null; }
# The outline of what is lit, as "width height".
outline() { convert "$1" -colorspace Gray -threshold 4% -trim -format '%@' info: 2>/dev/null | sed 's/[x+]/ /g'; }
# keeps_shape <picture>: the outline's width over height is within 5 % of the first window's.
keeps_shape() {
  local w h
  read -r w h _ <<<"$(outline "$1")"
  echo "$1: outline $w x $h (first window: $ref_w x $ref_h)"
  awk -v w="$w" -v h="$h" -v rw="$ref_w" -v rh="$ref_h" \
    'BEGIN { r = (w / h) / (rw / rh); exit !(h > 20 && r > 0.95 && r < 1.05) }'
}

check "the module draws in the window it started in" run first
read -r ref_w ref_h _ <<<"$(outline "$work/first.png")"
check "the figure shows there" above "${ref_h:-0}" 100
for size in "1000 400" "300 600" "1280 720"; do
  read -r w h <<<"$size"
  check "the module draws in the window resized to $w x $h" run "resized-${w}x$h" - "$w" "$h"
  check "its frame has the window's new size" [ "$(size_of "$work/resized-${w}x$h.png")" = "$w x $h" ]
  check "the figure keeps its proportions at $w x $h" keeps_shape "$work/resized-${w}x$h.png"
done
finish
