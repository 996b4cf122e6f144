#!/usr/bin/env bash
# Drives the email dialog with real clicks and typing: every refusal shows its message box, the accepted
# fields land in the registry, and the dialog shows them again when it opens next. Screenshots go to <work>.
set -uo pipefail
program=$1 wintool=$2 work=$3
here=$(cd "$(dirname "$0")/../../.." && pwd)
source "$here/scripts/wine-env.sh"
run="$here/scripts/wine-run"
rm -rf "$work"
mkdir -p "$work"
failures=0 passed=0
key='HKCU\Software\Orbenta\Zintaro'

fail() { echo "FAIL $*"; failures=$((failures + 1)); }
tool() { "$run" "$wintool" "$@" | tr -d '\r'; }

declare -A centre
open_dialog() { # <name>: starts the program and learns where its fields are
  "$run" "$program" >"$work/$1.out" 2>&1 &
  dialog_pid=$!
  dialog=$(tool find "Email Picture Frame" 30) || { fail "$1: no dialog"; return 1; }
  local id l t r b
  for id in 1 2 1111 1112 1113 1114 1115 1116 1117 1118; do
    read -r l t r b < <(tool rect "$dialog" "$id")
    centre[$id]="$(((l + r) / 2)) $(((t + b) / 2))"
  done
}

click() { xdotool mousemove ${centre[$1]} click 1; }

type_into() { # <field id> <text>: replaces the field's text as a user would
  click "$1"
  xdotool key End shift+Home BackSpace
  [ -z "$2" ] || xdotool type --delay 10 -- "$2"
}

# ended <name>: the dialog must close and its program end; one that stays is stopped, so the test fails in time.
ended() {
  if ! tool gone "Email Picture Frame" 10 >/dev/null; then
    fail "$1: the dialog stays open"; kill "$dialog_pid" 2>/dev/null
  fi
  wait "$dialog_pid"
}

field_text() { tool item "$dialog" "$1"; }

# press_ok <name> <expected message>: OK must be refused with exactly that message box.
refused() {
  click 1
  local box
  if ! box=$(tool find "Invalid data!" 10); then
    fail "$1: no message box"; return
  fi
  [ -f "$work/refusal.png" ] || import -window root "$work/refusal.png"
  local text
  text=$(tool text "$box" | grep -F -- "$2")
  xdotool key Return
  tool gone "Invalid data!" 10 >/dev/null || fail "$1: message box stays"
  if [ -z "$text" ]; then
    fail "$1: message box without \"$2\""; tool text "$box"; return
  fi
  passed=$((passed + 1))
}

registry() { # <value name>: the stored text, empty when missing
  wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}

expect_equal() { # <name> <wanted> <got>
  if [ "$2" != "$3" ]; then fail "$1: wanted \"$2\", got \"$3\""; else passed=$((passed + 1)); fi
}

# Other tests mail through the same product key: start from a dialog that has never been filled in.
for value in senderName senderEmail recipientName{0,1,2} recipientEmail{0,1,2}; do
  wine reg delete "$key" /v "$value" /f >/dev/null 2>&1
done

open_dialog first || exit 1
import -window root "$work/empty.png"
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
expect_equal "nothing stored before an accepted OK" "" "$(registry senderEmail)"
type_into 1115 " Carl "
import -window root "$work/filled.png"
click 1
ended "accepted"
expect_equal "accepted" "$(printf 'result 1\nsender Ann Lee <ann@host.de>\nrecipient Carl <carl@host.com>')" \
  "$(tr -d '\r' < "$work/first.out")"

for pair in "senderName=Ann Lee" "senderEmail=ann@host.de" "recipientName0=Bob" "recipientEmail0=bob@host" \
            "recipientName1=Carl" "recipientEmail1=carl@host.com" "recipientName2=" "recipientEmail2="; do
  expect_equal "registry ${pair%%=*}" "${pair#*=}" "$(registry "${pair%%=*}")"
done

open_dialog second || exit 1
import -window root "$work/reopened.png"
expect_equal "reopened name" "Ann Lee" "$(field_text 1111)"
expect_equal "reopened skipped address" "bob@host" "$(field_text 1114)"
expect_equal "reopened second name" "Carl" "$(field_text 1115)"
type_into 1117 "$(printf 'i%.0s' $(seq 50))"
expect_equal "fields take 45 characters" 45 "$(field_text 1117 | tr -d '\n' | wc -c)"
click 2
ended "cancelled"
expect_equal "cancelled" "result 2" "$(tr -d '\r' < "$work/second.out")"
expect_equal "cancel stores nothing" "" "$(registry recipientName2)"

echo "$passed passed, $failures failed (screenshots in $work)"
[ "$failures" -eq 0 ]
