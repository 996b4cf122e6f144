#!/usr/bin/env bash
# The full-screen screensaver on the starter library, driven as a user would with real input: it draws the
# dancing, coloured figure with its photo, fades to black around a switch, F1 toggles the banner and its setting,
# the mouse may wander 50 pixels, and a key, a click past 50 pixels or C ends it (C starting the configuration
# tool), leaving the settings written back.
set -uo pipefail
scr=$1 wintool=$2 work=$3
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"
key='HKCU\Software\Orbenta\Zintaro'
centre=320x440+352+164
banner=1024x40+0+728

setting() { reg_value "$key" "$1"; }

# A fresh start: no banner, the first picture frame, every frame playing 10 s.
fresh_settings() {
  "$run" reg delete "$key" /f >/dev/null 2>&1
  "$run" reg add "$key" /v showHelp /t REG_DWORD /d 0 /f >/dev/null
  for i in 0 1 2 3 4 5; do
    "$run" reg add "$key\\Instances\\inst000$i" /v time /t REG_DWORD /d 0 /f >/dev/null
  done
}

pid=
start() { # <name>: starts /s; the pointer's first move, to (500, 400), is the origin of the 50-pixel rule
  xdotool mousemove 499 400
  "$run" --log "$work/$1.log" "$scr" /s >/dev/null 2>&1 &
  pid=$!
  find_window Wavorelle 30 >/dev/null
  xdotool mousemove 500 400
}
# figure_shows <file> [seconds]: waits until the centre of the screen holds the figure.
figure_shows() {
  local i m
  for i in $(seq $((${2:-20} * 4))); do
    shot "$1"
    m=$(mean_of "$1" $centre)
    above "$m" 0.04 && return 0
    sleep 0.25
  done
  return 1
}

fresh_settings
start main
check "figure appears" figure_shows "$work/first.png"
check "figure has the photo's and the colours' many shades" above "$(colours_of "$work/first.png" $centre)" 400
check "figure is coloured, not grey" above "$(saturation_of "$work/first.png" $centre)" 0.12
sleep 1
shot "$work/second.png"
check "figure dances: frames a second apart differ" above "$(differing "$work/first.png" "$work/second.png")" 500

# A switch comes 10 s after a frame appeared: the screen goes dark, then the next one comes on.
dark=0 light_again=0
for i in $(seq 150); do
  shot "$work/fade.png"
  m=$(mean_of "$work/fade.png" $centre)
  if [ $dark = 0 ] && ! above "$m" 0.02; then dark=1; cp "$work/fade.png" "$work/dark.png"; fi
  if [ $dark = 1 ] && above "$m" 0.04; then light_again=1; break; fi
done
check "screen goes dark around a switch" [ $dark = 1 ]
check "the next picture frame comes on" [ $light_again = 1 ]

shot "$work/nobanner.png"
xdotool key F1
sleep 1.5
shot "$work/banner.png"
check "F1 keeps the screensaver running" running "$pid"
check "F1 stores showHelp" [ "$(setting showHelp)" = 0x1 ]
check "no banner before F1" [ "$(white_of "$work/nobanner.png" $banner)" = 0 ]
check "F1 shows the banner" above "$(white_of "$work/banner.png" $banner)" 0.001
xdotool key F1
sleep 0.3
check "F1 again stores showHelp off" [ "$(setting showHelp)" = 0x0 ]

xdotool mousemove 550 400
sleep 0.5
check "a move of 50 pixels keeps it running" running "$pid"
xdotool mousemove 551 400
check "a move of 51 pixels ends it" ended "$pid" 10
wait "$pid"
check_equal "it ends as a user's input ends it: exit code" "$?" 0
check "settings are written back" [ -n "$(setting index)" ]

start key
figure_shows "$work/key.png" >/dev/null
xdotool key space
check "a key press ends it" ended "$pid" 10

start configure
figure_shows "$work/configure.png" >/dev/null
xdotool key c
# The screensaver waits for the configuration tool it started; "Done" closes the tool, and then both end.
tool=$(find_window "Zintaro (www.orbenta.example)")
check "C opens the configuration tool" [ -n "$tool" ]
# -c, not -e: the tool alone, without the email dialog that E opens over it.
check "C starts the configuration tool, not the email dialog" not find_window "Email Picture Frame" 2
[ -n "$tool" ] && click "$tool" 1048
check "C ends it" ended "$pid" 20

# The pointer goes back to the middle, where a fresh display has it: without a window manager keys go to the
# window under the pointer, and later tests answer message boxes in the middle of the screen with keys.
xdotool mousemove 512 384
finish "screenshots in $work"
