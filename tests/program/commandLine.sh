#!/usr/bin/env bash
# Starts Zintaro.scr with the command lines of the screensaver convention and checks the exit code and the
# exact lines it logs first (what follows, the library's loading and the shutdown, has tests of its own).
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

# expect <name> <exit code> <expected first lines of the log, joined by \n> -- <arguments...>
# expect <name> <exit code> <expected first lines> --raw <command line after the program's name, as it stands>
# With box=<caption> set, the message box of that caption is awaited and answered with Return.
# With saver=<caption>, that window (the screensaver's) is awaited and ended with a mouse move, as a user would.
# With tool=configure (or tool=email), the configuration tool is awaited and closed (see close_tool).
expect() {
  local name=$1 code=$2 want=$3 how=$4
  shift 4
  local log="$work/$name.log" got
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
  local text lines
  lines=$(printf '%b\n' "$want" | wc -l)
  # The set-up of the user's library at a first start has tests of its own.
  text=$(tr -d '\r' < "$log" 2>/dev/null | grep -Ev '^(Copied the (installed|starter)|Carried over|The picture )' |
    head -n "$lines")
  if [ "$got" != "$code" ]; then
    fail "$name: exit code $got, wanted $code"; return
  fi
  if [ "$text" != "$(printf '%b' "$want")" ]; then
    fail "$name: log differs"; diff <(printf '%b\n' "$want") <(printf '%s\n' "$text") | sed 's/^/    /'
    return
  fi
  pass
}

# The user's own library, in the user's application data folder.
appdata=$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
wd="__workingDirectory = \"${appdata//\\/\\\\}\\\\Orbenta\\\\pictureFrames\""
tool=configure expect empty 0 "commandLine = \"\"\n$wd" --
tool=configure expect configureWithWindow 0 "commandLine = \"/c:$desktop\"\natol  parentWindowHandle = $desktop\n$wd" -- "/c:$desktop"
tool=configure expect configureForeground 0 "commandLine = \"/c\"\n$wd" -- /c
expect previewWithoutHandle 255 "commandLine = \"/p\"\npreview mode needs parent window handle\nCould not parse command line \"/p\"" -- /p
expect passwordWithoutHandle 255 "commandLine = \"/a\"\npassword mode needs parent window handle\nCould not parse command line \"/a\"" -- /a
expect screensaverMissingWindow 255 "commandLine = \"/s $missing\"\natol  parentWindowHandle = $missing\nWindow $missing(0x$(printf '%08x' $missing)) does not exist\nInvalid command line\nCould not parse command line \"/s $missing\"" -- /s $missing
saver=Wavorelle expect screensaverUpper 0 "commandLine = \"-S\"\n$wd" -- -S
saver=Wavorelle expect screensaverColon 0 "commandLine = \"-s:\"\n$wd" -- -s:
saver=Wavorelle expect screensaverZero 0 "commandLine = \"-s 0\"\natol  parentWindowHandle = 0\n$wd" -- -s 0
expect previewLetterL 255 "commandLine = \"-L\"\npreview mode needs parent window handle\nCould not parse command line \"-L\"" -- -L
tool=email expect email 0 "commandLine = \"-e\"\n$wd" -- -e
expect upperE 255 "commandLine = \"-E\"\nInvalid command line\nCould not parse command line \"-E\"" -- -E
expect upperF 255 "commandLine = \"-F\"\nInvalid command line\nCould not parse command line \"-F\"" -- -F
expect noSwitch 255 "commandLine = \"x\"\nInvalid command line\nCould not parse command line \"x\"" -- x
box=Zintaro expect archiveFile 0 "commandLine = \"-f C:\\\\Mail\\\\Frame.PFA\"\n$wd" -- -f 'C:\Mail\Frame.PFA'
box=Zintaro expect quotedArchive 0 "commandLine = \"-f \"C:\\\\My Mail\\\\Frame.PFA\"\"\n$wd" --raw '-f "C:\My Mail\Frame.PFA"'
expect quotedText 255 "commandLine = \"-f \"C:\\\\Mail\\\\Note.txt\"\"\nDon't know what to do with file \"c:\\\\mail\\\\note.txt\"\nCould not parse command line \"-f \"C:\\\\Mail\\\\Note.txt\"\"" --raw '-f "C:\Mail\Note.txt"'
expect unclosedQuote 255 "commandLine = \"-f \"C:\\\\Mail\\\\Frame.pfa \"\nDon't know what to do with file \"\"c:\\\\mail\\\\frame.pfa \"\nCould not parse command line \"-f \"C:\\\\Mail\\\\Frame.pfa \"" --raw '-f "C:\Mail\Frame.pfa '
expect textFile 255 "commandLine = \"-f C:\\\\Mail\\\\Note.txt\"\nDon't know what to do with file \"c:\\\\mail\\\\note.txt\"\nCould not parse command line \"-f C:\\\\Mail\\\\Note.txt\"" -- -f 'C:\Mail\Note.txt'

finish "logs in $work"
