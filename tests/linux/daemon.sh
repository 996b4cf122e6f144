#!/usr/bin/env bash
# The module under the real XScreenSaver daemon on a display of the test's own, with a settings file that picks
# only zintaro, listed as a GL module with options users and the daemon's dialog pass (-delay, -mono, -visual):
# activating shows the dancing figure in grey in the daemon's window, deactivating ends the module.
#   daemon.sh <module> <work> [<received archive> <its class's mesh>]
# With a received archive, the user installs it first (zintaro --install), and the daemon's module starts with it:
# the first figure it loads has that mesh.
set -uo pipefail
module=$1 work=$2 received=${3:-} mesh=${4:-}
as_user=1
# shellcheck source=display.sh
source "$(dirname "$0")/display.sh"
start_display

cat >"$HOME/.xscreensaver" <<SETTINGS
timeout: 0:30:00
lock: False
fade: False
unfade: False
splash: False
mode: one
selected: 0
programs: GL: $module -root -delay 50000 -mono -visual default \\n
SETTINGS
if [ -n "$received" ]; then
  env -u DISPLAY "$module" --install "$received" >"$work/install.log" 2>&1
  check "the received picture frame installs ($(tr '\n' ' ' <"$work/install.log"))" \
    grep -q 'successfully installed' "$work/install.log"
  export ZINTARO_VERBOSE=1 KELPWIRE_LOG="$work/module.log"
fi
xscreensaver -no-splash >"$work/daemon.log" 2>&1 &
children+=($!)
daemon() { xscreensaver-command "$@" >>"$work/command.log" 2>&1; }
check "the daemon answers" wait_for 20 daemon -version

# The daemon runs the programs line with the options as "--root" and so on.
module_pid() { pgrep -u "$(id -u)" -f "^$module -+root -+delay 50000 -+mono -+visual default\$"; }
daemon -activate
check "-activate starts the module" wait_for 20 eval "module_pid >/dev/null"
pid=$(module_pid | head -n 1)
check "the daemon's window shows the figure" figure_shows "$work/first.png"
if [ -n "$received" ]; then
  first_mesh() { grep -m1 '^Loading meshes from' "$work/module.log" 2>/dev/null; }
  check "it starts with the received picture frame ($(first_mesh))" \
    test "$(first_mesh)" = "Loading meshes from \"$mesh\""
fi
sleep 1
shot "$work/second.png"
check "the figure dances: frames a second apart differ" above "$(differing "$work/first.png" "$work/second.png")" 500
# -mono: every pixel of the frame is grey.
colour=$(convert "$work/second.png" -colorspace HSL -channel G -separate -format '%[fx:maxima]' info:)
check "-mono draws the frame in grey" eval '! above "$colour" 0.05'
check "the module draws into the daemon's window, not one of its own" \
  bash -c "! xwininfo -root -tree | grep -q '\"Zintaro\"'"

daemon -deactivate
check "-deactivate ends the module" wait_for 10 gone "${pid:-0}"
check "the module saved its settings" grep -q '^Software\\Orbenta\\Zintaro\\index=' "$HOME/.config/zintaro/settings"
check "the module made the user's library" test -f "$HOME/.local/share/zintaro/pictureFrames/instances.cfg"
daemon -exit
finish "pictures in $work"
