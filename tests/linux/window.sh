#!/usr/bin/env bash
# The module started alone, in a window of its own, driven with real X input: F1 switches the help banner and
# keeps its setting, a key or a click ends it, SIGTERM ends it cleanly (in the sanitizer build: without a leak or
# any other report), -fps draws the frame rate, and --install tells its outcome in a dialog.
set -uo pipefail
module=$1 work=$2
# shellcheck source=display.sh
source "$(dirname "$0")/display.sh"
start_display
settings="$HOME/.config/zintaro/settings"

pid=
start() { # <name> [options]: the module in its own window, its output in <name>.log, the pointer's origin set
  local name=$1
  shift
  xdotool mousemove 500 400
  "$module" "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  children+=("$pid")
  figure_shows "$work/$name.png"
  xdotool mousemove 501 400
}
# In the sanitizer build a leak is reported, and the exit status left alone, so that the test tells whose it is:
# Mesa's software driver keeps a few hundred bytes it allocated with malloc when the display closes and unloads it
# (the report shows them in an unknown module), while any allocation of the program's own has its C++ frames.
export LSAN_OPTIONS=exitcode=0
reported() {
  grep -E 'ERROR: AddressSanitizer|runtime error' "$work"/*.log ||
    grep -E '#[0-9]+ 0x[0-9a-f]+ in (operator new|kw::|main |std::)' "$work"/*.log
}
# ends <seconds> <status>: the module ends within that time with that exit status, and reported nothing.
ends() {
  local i
  for i in $(seq $(($1 * 10))); do running "$pid" || break; sleep 0.1; done
  running "$pid" && return 1
  wait "$pid"
  local status=$?
  [ "$status" = "$2" ] || { echo "exit status $status"; return 1; }
  ! reported
}
setting() { sed -n "s/^Software\\\\Orbenta\\\\Zintaro\\\\$1=//p" "$settings"; }

check "the figure shows in a window of its own" start f1
check "the window is the module's own" bash -c "xwininfo -root -tree | grep -q '\"Zintaro\"'"
xdotool key F1
check "F1 stores the banner's setting" wait_for 5 eval '[ "$(setting showHelp)" = 0 ]'
check "F1 keeps it running" running "$pid"
xdotool key F1
check "F1 again switches the banner back on" wait_for 5 eval '[ "$(setting showHelp)" = 1 ]'
xdotool key space
check "a key ends it" ends 10 0

check "the figure shows again" start click
xdotool click 1
check "a click ends it" ends 10 0

check "the figure shows for the end by signal" start term
sleep 1
kill -TERM "$pid"
check "SIGTERM ends it cleanly" ends 10 0
check "the settings are written at the end" test -n "$(setting index)"

check "the figure shows with -fps" start fps -fps
sleep 1.5
shot "$work/fps-shown.png"
# The rate's digits are yellow, in the lower left corner where nothing else is drawn.
yellow=$(convert "$work/fps-shown.png" -crop 120x40+0+728 +repage -fx '(r>0.8&&g>0.8&&b<0.4)?1:0' \
  -format '%[fx:mean]' info:)
check "-fps draws the frame rate" above "$yellow" 0.02
kill -TERM "$pid"
check "and ends on SIGTERM" ends 10 0

# A damaged library file is named on the terminal, and the rest of the library plays.
broken="$HOME/.local/share/zintaro/pictureFrames/Broken.cfg"
printf 'PictureFrame "Broken" { Mesh }\n' >"$broken"
check "with a damaged class file the rest plays" start damaged
check "and the file is named" grep -qF "zintaro: the library file $broken is damaged" "$work/damaged.log"
kill -TERM "$pid"
check "and it ends on SIGTERM" ends 10 0
rm -f "$broken"

# On a desktop, --install tells its outcome in a dialog as well as on the terminal; Return answers it. The module
# prefers zenity's dialog where zenity is installed; this run's PATH holds xmessage alone, so that the dialog is the
# same on every machine. The sanitizer's symbolizer is named outright, as the PATH no longer finds it.
mkdir -p "$work/bin"
ln -sf "$(command -v xmessage)" "$work/bin/xmessage"
symbolizer=$(command -v llvm-symbolizer) && export ASAN_SYMBOLIZER_PATH="$symbolizer"
xdotool mousemove 512 384
PATH="$work/bin" "$module" --install "$work/no such file.pfa" >"$work/install.log" 2>&1 &
pid=$!
children+=("$pid")
dialog() { xwininfo -root -tree | grep -q '"Zintaro": ("xmessage"'; }
check "a dialog says the outcome" wait_for 10 dialog
xdotool key Return
check "Return closes it, and the run fails" ends 10 1
check "the terminal has it too" grep -qx "Zintaro: Zintaro picture frame was not installed" "$work/install.log"
finish "pictures in $work"
