#!/usr/bin/env bash
# Starts Zintaro.scr with the command lines of the screensaver convention and checks what each does: the window or
# box it shows, the exit code, and for the configuration tool the user's own library folder, which "Done" writes.
# Why a line is refused, word for word, is the native table test's (library.CommandLineText).
set -uo pipefail
scr=$1 wintool=$2 work=$3
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"

desktop=$(wintool desktop)
missing=987654 # no window has this handle
scr_windows="Z:$(realpath -m "$scr" | tr / '\\')" # the program as Windows names it, through the Z: drive

# close_tool <configure|email>: the configuration tool's dialog is awaited and closed with "Done"; with email, the
# email dialog over it is cancelled first. The pointer goes back after each click.
close_tool() {
  local dialog email
  if [ "$1" = email ]; then
    email=$(find_window "Email Picture Frame") && keep_pointer click "$email" 2
  fi
  dialog=$(find_window "Zintaro (www.orbenta.example)") && keep_pointer click "$dialog" 1048
}

# expect <name> <exit code> -- <arguments...>
# expect <name> <exit code> --raw <command line after the program's name, as it stands>
# With box=<caption> set, the message box of that caption is awaited and answered with Return.
# With saver=<caption>, that window (the screensaver's) is awaited and ended with a mouse move, as a user would.
# With tool=configure (or tool=email), the configuration tool is awaited and closed (see close_tool); its "Done"
# must have saved the user's library: a save there clears what an unfinished save left (a library that did not
# change keeps its files as they are, so their times say nothing). A refused line (exit code 255) shows no window.
expect() {
  local name=$1 code=$2 how=$3
  shift 3
  local log="$work/$name.log" got
  touch "$work/$name.started"
  if [ -n "${tool:-}" ] && [ -d "$library" ]; then
    printf 'left by a save cut short' >"$library/instances.cfg.tmp"
  fi
  if [ "$how" = --raw ]; then
    ZT_COMMAND_LINE="\"$scr_windows\" $1" "$run" --log "$log" "$wintool" run >/dev/null 2>&1 &
  else
    "$run" --log "$log" "$scr" "$@" >/dev/null 2>&1 &
  fi
  local pid=$!
  if [ -n "${box:-}" ]; then
    answer_box "$box" Return
  fi
  if [ -n "${saver:-}" ]; then
    find_window "$saver" >/dev/null && xdotool mousemove_relative 5 5 sleep 0.3 mousemove_relative 100 100
  fi
  if [ -n "${tool:-}" ]; then
    close_tool "$tool"
  fi
  wait "$pid"
  got=$?
  if [ -n "${saver:-}" ]; then
    # Back where it was: without a window manager, keys go to the window under the pointer.
    xdotool mousemove_relative -- -105 -105
  fi
  if [ "$got" != "$code" ]; then
    fail "$name: exit code $got, wanted $code"; return
  fi
  if [ -n "${tool:-}" ] && { [ ! -s "$library/instances.cfg" ] || [ -e "$library/instances.cfg.tmp" ]; }; then
    fail "$name: the tool did not save the user's library in $library"; return
  fi
  if [ "$code" = 255 ] && [ -z "${box:-}${saver:-}${tool:-}" ] && shown_any; then
    fail "$name: a refused command line showed a window"; return
  fi
  pass
}
# shown_any: a window of the program's (its tool, its screensaver, a box of its own) is on the screen.
shown_any() {
  local caption
  for caption in "Zintaro (www.orbenta.example)" Wavorelle Zintaro "Email Picture Frame"; do
    wintool find "$caption" 0.2 >/dev/null 2>&1 && return 0
  done
  return 1
}

# The user's own library, in the user's application data folder.
appdata=$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
library="$(winepath -u "$appdata" 2>/dev/null)/Orbenta/pictureFrames"
tool=configure expect empty 0 --
tool=configure expect configureWithWindow 0 -- "/c:$desktop"
tool=configure expect configureForeground 0 -- /c
expect previewWithoutHandle 255 -- /p
expect passwordWithoutHandle 255 -- /a
expect screensaverMissingWindow 255 -- /s $missing
saver=Wavorelle expect screensaverUpper 0 -- -S
saver=Wavorelle expect screensaverColon 0 -- -s:
saver=Wavorelle expect screensaverZero 0 -- -s 0
expect previewLetterL 255 -- -L
tool=email expect email 0 -- -e
expect upperE 255 -- -E
expect upperF 255 -- -F
expect noSwitch 255 -- x
box=Zintaro expect archiveFile 0 -- -f 'C:\Mail\Frame.PFA'
box=Zintaro expect quotedArchive 0 --raw '-f "C:\My Mail\Frame.PFA"'
expect quotedText 255 --raw '-f "C:\Mail\Note.txt"'
expect unclosedQuote 255 --raw '-f "C:\Mail\Frame.pfa '
expect textFile 255 -- -f 'C:\Mail\Note.txt'

finish "logs in $work"
