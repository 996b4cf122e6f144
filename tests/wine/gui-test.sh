# The helpers every Wine test script shares. Source it once, after setting wintool (the path of wintool.exe) when
# the script asks about windows; it sources scripts/wine-env.sh (ZT_WINE_DIR must be set: CTest's zt_test WINE
# does) and tests/support/display-checks.sh (the tally, the waiting and the screen measures below, which the Linux
# module's tests share), and defines, for bash scripts under `set -uo pipefail`:
#
#   here, run                      the repository's root, scripts/wine-run
#   fresh_folder <dir>             empties the folder (made if missing): a test starts from nothing of a run before
#
#   The tally (passed, failures):
#   pass                           counts one passed check
#   fail <message>                 prints "FAIL <message>", counts one failed check
#   check <name> <command...>      passes when the command succeeds, else fails with the name
#   check_equal <name> <got> <wanted>  passes when the two texts are equal, else fails showing both
#   finish [note]                  prints "N passed, M failed (note)"; true when nothing failed and something ran:
#                                  make it the script's last command
#
#   Waiting (everything polls; nothing sleeps a fixed time hoping the program is ready):
#   wait_for <seconds> <command...>  repeats the command ten times a second until it succeeds; false on time-out
#   running <pid>                  the process still runs
#   not <command...>               the command's outcome inverted (for wait_for and check)
#   ended <pid> <seconds>          waits until the process has ended; false when it still runs then
#   wait_for_exit <pid> <seconds>  the process's exit code once it ends; one still running then is ended and 124
#                                  returned
#
#   Windows (through wintool.exe; handles are decimal):
#   wintool <request...>           runs wintool.exe, its answer without carriage returns (see wintool.cpp)
#   find_window <caption> [secs]   prints the handle of the top-level window with that caption once it shows
#                                  (default 60 s); false when none comes
#   centre_of <window> [item]      sets x and y to the middle of the window or of its dialog item; false when absent
#   click <window> [item]          clicks the middle of the window or dialog item; the pointer stays there (without a
#                                  window manager the keyboard goes to the window under it)
#   keep_pointer <command...>      runs the command and puts the pointer back where it was
#   press_until_closed <window> <key>   presses the key for that window until it is gone (about 10 s at most)
#   click_until_closed <window> <item>  clicks the dialog item (a message box's button) until the window is gone
#   answer_box <caption> <key> [secs]   waits for the message box and answers it with the key
#
#   The registry:
#   reg_value <key> <name>         the value's data as `reg query` prints it (blanks kept), empty when missing; an
#                                  empty name reads the key's default value. Read as the 32-bit programs see it.
#
#   The screen and pictures:
#   shot <file>                    a screenshot of the whole X screen
#   mean_of <file> <geometry>      mean brightness (0-1) of a part of a picture
#   colours_of <file> <geometry>   number of distinct colours there
#   saturation_of <file> <geometry>  mean saturation: near 0 for grey or white, well above for the figure's colours
#   white_of <file> <geometry>     the share of white pixels (the banner's letters; the figures hold none so bright)
#   differing <a> <b>              how many pixels of two pictures differ by more than a little
#   above <a> <b>                  a > b for decimal numbers
#
#   The submission service (a real one from the native build, on a free loopback port):
#   start_submission_service <service> <folder>  stores in <folder>/store, mails to <folder>/mails through the
#                                  sendmail stand-in, logs to <folder>/service.log; sets service_pid and
#                                  service_port; false when it does not come up
#
# scripts/wine-env.sh brings zt_winpath <unix path> (its Windows form through Z:). A new test reads like this:
#   set -uo pipefail
#   program=$1 wintool=$2 work=$3
#   source "$(dirname "$0")/../wine/gui-test.sh"     # the path from the script's own folder
#   fresh_folder "$work"
#   "$run" --log "$work/run.log" "$program" >/dev/null 2>&1 &
#   pid=$!
#   check "its dialog opens" find_window "Caption" >/dev/null
#   ...
#   finish "screenshots in $work"
# and is registered with zt_test(<name> WINE COMMAND ...) (cmake/Zintaro.cmake), passing $<TARGET_FILE:wintool>.
# Tests that move the pointer or press keys hold the CTest resource "input" (ZT_INPUT_LOCK).
# shellcheck shell=bash
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
run="$here/scripts/wine-run"
# shellcheck source=../../scripts/wine-env.sh
source "$here/scripts/wine-env.sh"
# shellcheck source=../support/display-checks.sh
source "$here/tests/support/display-checks.sh"

fresh_folder() { rm -rf "$1" && mkdir -p "$1"; }

# A function keeps the answer whole whatever the caller's pipefail: the status is wintool's own.
wintool() {
  local answer status
  answer=$(wine "${wintool:?set wintool to the path of wintool.exe before sourcing gui-test.sh}" "$@")
  status=$?
  answer=${answer//$'\r'/}
  [ -z "$answer" ] || printf '%s\n' "$answer"
  return $status
}
find_window() { wintool find "$1" "${2:-60}"; }
centre_of() {
  local l t r b answer
  answer=$(wintool rect "$@" 2>/dev/null) || return 1
  read -r l t r b <<<"$answer"
  x=$(((l + r) / 2)) y=$(((t + b) / 2))
}
click() { centre_of "$@" && xdotool mousemove "$x" "$y" click 1; }
keep_pointer() {
  local X Y status
  eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
  "$@"
  status=$?
  xdotool mousemove "$X" "$Y"
  return $status
}

# A window can exist before it takes input, so one press may be lost: the key or click is repeated until the window
# goes. The pointer goes over the window for each key and straight back.
press_until_closed() {
  local window=$1 key=$2 attempt left top right bottom X Y
  eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    read -r left top right bottom < <(wintool rect "$window" 2>/dev/null) || return 0
    xdotool mousemove $(((left + right) / 2)) $((top + (bottom - top) / 4)) key "$key" mousemove "$X" "$Y"
    closes_soon "$window" && return 0
  done
  return 1
}
click_until_closed() {
  local window=$1 item=$2 attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    click "$window" "$item" || return 0
    closes_soon "$window" && return 0
  done
  return 1
}
closes_soon() { # <window>: gone within about a second
  local poll
  for poll in 1 2 3 4 5; do
    wine "$wintool" rect "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
answer_box() {
  local box
  box=$(find_window "$1" "${3:-60}") && press_until_closed "$box" "$2"
}

reg_value() {
  local answer
  if [ -n "$2" ]; then answer=$(wine reg query "$1" /v "$2" /reg:32 </dev/null 2>/dev/null)
  else answer=$(wine reg query "$1" /ve /reg:32 </dev/null 2>/dev/null); fi
  # The line is "    <name>    <type>    <data>"; the data may hold blanks of its own.
  tr -d '\r' <<<"$answer" | sed -nE 's/^    .*    REG_[A-Z_]+    (.*)$/\1/p' | head -n 1
}


start_submission_service() {
  local service=$1 folder=$2
  [ -x "$service" ] || { echo "no submission service at $service (build the native tree)" >&2; return 1; }
  mkdir -p "$folder/store" "$folder/mails"
  ZT_SENDMAIL_OUT="$folder/mails" "$service" --store "$folder/store" --port 0 --port-file "$folder/port" \
    --timeout 5 --sendmail "$here/tests/submission-service/sendmail-stand-in -t -i" >"$folder/service.log" 2>&1 &
  service_pid=$!
  wait_for 5 service_settled "$folder/port"
  if [ ! -s "$folder/port" ]; then
    echo "the submission service did not start:" >&2
    cat "$folder/service.log" >&2
    return 1
  fi
  service_port=$(cat "$folder/port")
}
service_settled() { [ -s "$1" ] || not running "$service_pid"; } # <port file>: listening, or gone
