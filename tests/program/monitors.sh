#!/usr/bin/env bash
# Two monitors side by side (Xephyr with two screens joined by Xinerama, inside an Xvfb of its own): the
# screensaver draws on the primary one and covers the second with black; input on the second counts as input on
# the first, in the first's coordinates.
set -uo pipefail
scr=$1 wintool=$2 work=$3
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"
# server <log> <arguments...>: starts an X server that picks a free display, prints ":<number>".
server() {
  local log=$1 raw="$work/display.$$.$RANDOM"
  shift
  exec 3> "$raw"
  setsid "$@" -displayfd 3 </dev/null >"$log" 2>&1 &
  echo $! >> "$work/servers"
  exec 3>&-
  wait_for 10 test -s "$raw" || { cat "$log" >&2; return 1; }
  echo ":$(tr -d '\n' < "$raw")"
}

outer=$(server "$work/xvfb.log" Xvfb -screen 0 2100x800x24 -nolisten tcp) || exit 1
DISPLAY=$(DISPLAY=$outer server "$work/xephyr.log" Xephyr -screen 1024x768+0+0 -screen 1024x768+1024+0 +xinerama \
          -extension RANDR -nolisten tcp) || exit 1
export DISPLAY
# A prefix of its own (a copy of the fixture's), so that its wineserver sees only these two monitors.
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX="$work/prefix"
cleanup() {
  wineserver -k 2>/dev/null
  xargs kill < "$work/servers" 2>/dev/null
}
trap cleanup EXIT

xdotool mousemove 999 400
wine "$scr" /s >/dev/null 2>&1 &
pid=$!
find_window Wavorelle >/dev/null
xdotool mousemove 1000 400 # the origin, near the right edge of the primary monitor
lit() { shot "$work/both.png" && above "$(mean_of "$work/both.png" 320x440+352+164)" 0.04; }
check "the primary monitor shows the figure" wait_for 30 lit
check "the screen is both monitors" [ "$(identify -format '%wx%h' "$work/both.png")" = 2048x768 ]
windows() { wintool all Wavorelle | sort; }
check "one window on each monitor" [ "$(windows)" = "$(printf '0 0 1024 768\n1024 0 2048 768')" ]
check "the second monitor is black" \
  [ "$(convert "$work/both.png" -crop 1024x768+1024+0 +repage -format '%[fx:maxima]' info:)" = 0 ]
xdotool mousemove 1040 400 # onto the second monitor, 40 pixels from the origin
sleep 0.5
check "a small move onto the second monitor keeps it running" running "$pid"
xdotool click 1
check "a click on the second monitor ends it" ended "$pid" 15
check "the cover goes with it" [ -z "$(windows)" ]

finish "screenshots in $work"
