#!/usr/bin/env bash
# Two monitors side by side (Xephyr with two screens joined by Xinerama, inside an Xvfb of its own): the
# screensaver dances on both, a different picture frame on each; with the setting allMonitors off it draws on the
# primary one and covers the second with black. Either way input on the second counts as input on the first, in
# the first's coordinates.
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

key='HKCU\Software\Orbenta\Zintaro'
log="$work/screensaver.log"
# start_screensaver: /s with the pointer's origin near the right edge of the primary monitor, until it shows.
pid=
start_screensaver() {
  : >"$log"
  xdotool mousemove 999 400
  KELPWIRE_LOG=$(winepath -w "$log" 2>/dev/null) wine "$scr" /s >/dev/null 2>&1 &
  pid=$!
  find_window Wavorelle >/dev/null
  xdotool mousemove 1000 400
}
lit() { shot "$1" && above "$(mean_of "$1" "$2")" 0.04; }
primary=320x440+352+164 second=320x440+1376+164
windows() { wintool all Wavorelle | sort; }
# ends_by_input_on_the_second: a small move there keeps it running, a click there ends it, with every window.
ends_by_input_on_the_second() {
  xdotool mousemove 1040 400 # onto the second monitor, 40 pixels from the origin
  sleep 0.5
  check "$1: a small move onto the second monitor keeps it running" running "$pid"
  xdotool click 1
  check "$1: a click on the second monitor ends it" ended "$pid" 15
  check "$1: its windows go with it" [ -z "$(windows)" ]
}

start_screensaver
check "the primary monitor shows a figure" wait_for 30 lit "$work/both.png" $primary
check "the second monitor shows a figure too" wait_for 30 lit "$work/both.png" $second
check "the screen is both monitors" [ "$(identify -format '%wx%h' "$work/both.png")" = 2048x768 ]
check "one window on each monitor" [ "$(windows)" = "$(printf '0 0 1024 768\n1024 0 2048 768')" ]
sleep 1
shot "$work/both-later.png"
crop() { convert "$1" -crop "$2" +repage "$3"; }
for m in primary second; do
  crop "$work/both.png" "${!m}" "$work/$m-first.png"
  crop "$work/both-later.png" "${!m}" "$work/$m-later.png"
  check "the $m monitor's figure dances" above "$(differing "$work/$m-first.png" "$work/$m-later.png")" 300
done
# The second monitor's picture frame, and the one the primary showed when it was chosen.
chosen=$(grep -m 1 '^MonitorChooser: ' "$log" | tr -d '\r')
echo "$chosen"
check "the second monitor chose a picture frame of its own" [ -n "$chosen" ]
check "it is another than the primary one's" \
  bash -c '[[ $1 =~ ^MonitorChooser:\ (\"[^\"]*\")\ beside\ (\"[^\"]*\")$ ]] && [ "${BASH_REMATCH[1]}" != "${BASH_REMATCH[2]}" ]' \
  _ "$chosen"
ends_by_input_on_the_second "dancing"

wine reg add "$key" /v allMonitors /t REG_DWORD /d 0 /f >/dev/null 2>&1
start_screensaver
check "allMonitors off: the primary monitor shows the figure" wait_for 30 lit "$work/black.png" $primary
check "allMonitors off: one window on each monitor" [ "$(windows)" = "$(printf '0 0 1024 768\n1024 0 2048 768')" ]
check "allMonitors off: the second monitor is black" \
  [ "$(convert "$work/black.png" -crop 1024x768+1024+0 +repage -format '%[fx:maxima]' info:)" = 0 ]
ends_by_input_on_the_second "allMonitors off"

finish "screenshots in $work"
