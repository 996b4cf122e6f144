#!/usr/bin/env bash
# Drives the email dialog with real clicks and typing: every refusal shows its message box, the accepted
# fields land in the registry, and the dialog shows them again when it opens next. Screenshots go to <work>.
set -uo pipefail
program=$1 wintool=$2 work=$3
# shellcheck source=../../wine/gui-test.sh
source "$(dirname "$0")/../../wine/gui-test.sh"
fresh_folder "$work"
key='HKCU\Software\Orbenta\Zintaro'

open_dialog() { # <name>: starts the program and waits for its dialog
  "$run" "$program" >"$work/$1.out" 2>&1 &
  dialog_pid=$!
  dialog=$(find_window "Email Picture Frame" 30) || { fail "$1: no dialog"; return 1; }
}

type_into() { # <field id> <text>: replaces the field's text as a user would
  click "$dialog" "$1"
  xdotool key End shift+Home BackSpace
  [ -z "$2" ] || xdotool type --delay 10 -- "$2"
}

# closes <name>: the dialog must close and its program end; one that stays is stopped, so the test fails in time.
closes() {
  if ! wintool gone "Email Picture Frame" 10 >/dev/null; then
    fail "$1: the dialog stays open"; kill "$dialog_pid" 2>/dev/null
  fi
  wait "$dialog_pid"
}

field_text() { wintool item "$dialog" "$1"; }

# press_ok <name> <expected message>: OK must be refused with exactly that message box.
refused() {
  click "$dialog" 1
  local box
  if ! box=$(find_window "Invalid data!" 10); then
    fail "$1: no message box"; return
  fi
  [ -f "$work/refusal.png" ] || shot "$work/refusal.png"
  local text
  text=$(wintool text "$box" | grep -F -- "$2")
  xdotool key Return
  wintool gone "Invalid data!" 10 >/dev/null || fail "$1: message box stays"
  if [ -z "$text" ]; then
    fail "$1: message box without \"$2\""; wintool text "$box"; return
  fi
  pass
}

registry() { reg_value "$key" "$1"; } # <value name>: the stored text, empty when missing

# Other tests mail through the same product key: start from a dialog that has never been filled in.
for value in senderName senderEmail recipientName{0,1,2} recipientEmail{0,1,2}; do
  wine reg delete "$key" /v "$value" /f >/dev/null 2>&1
done

open_dialog first || exit 1
shot "$work/empty.png"
refused "nothing typed" "You must include your email address"
type_into 1112 "ann@host"
refused "address without a dot" "You must include your email address"
type_into 1112 "  ann@host.de  "
refused "no name" "You must include your name"
type_into 1111 "   "
refused "blank name" "You must include your name"
type_into 1111 "Ann Lee"
refused "no recipient" "You must include at least one recipient"
type_into 1113 "Bob"
type_into 1114 "bob@host"
refused "recipient without a valid address" "You must include at least one recipient"
type_into 1116 "carl@host.com"
refused "second recipient unnamed" "You must include a name for recipient 2"
check_equal "nothing stored before an accepted OK" "$(registry senderEmail)" ""
type_into 1115 " Carl "
shot "$work/filled.png"
click "$dialog" 1
closes "accepted"
check_equal "accepted" "$(tr -d '\r' < "$work/first.out")" \
  "$(printf 'result 1\nsender Ann Lee <ann@host.de>\nrecipient Carl <carl@host.com>')"

for pair in "senderName=Ann Lee" "senderEmail=ann@host.de" "recipientName0=Bob" "recipientEmail0=bob@host" \
            "recipientName1=Carl" "recipientEmail1=carl@host.com" "recipientName2=" "recipientEmail2="; do
  check_equal "registry ${pair%%=*}" "$(registry "${pair%%=*}")" "${pair#*=}"
done

open_dialog second || exit 1
shot "$work/reopened.png"
check_equal "reopened name" "$(field_text 1111)" "Ann Lee"
check_equal "reopened skipped address" "$(field_text 1114)" "bob@host"
check_equal "reopened second name" "$(field_text 1115)" "Carl"
type_into 1117 "$(printf 'i%.0s' $(seq 50))"
check_equal "fields take 45 characters" "$(field_text 1117 | tr -d '\n' | wc -c)" 45
click "$dialog" 2
closes "cancelled"
check_equal "cancelled" "$(tr -d '\r' < "$work/second.out")" "result 2"
check_equal "cancel stores nothing" "$(registry recipientName2)" ""

finish "screenshots in $work"
