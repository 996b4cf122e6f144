#!/usr/bin/env bash
# "Email" as a user of a build without a submission host sees it, driven with real clicks:
# - through Wine's own Simple MAPI, which opens the desktop's mail program with xdg-email (a stand-in on the PATH
#   keeps what it was given): the recipients, the subject and the text;
# - through a stand-in mail program registered as the system's mail client: the names, the flags, the attachment
#   and its name; a cancel there says nothing, a failure offers to save the picture frame;
# - with no mail program at all (no mapi32.dll): the offer to save, the save dialog and the saved file;
# - with the user's setting submissionServer naming the loopback submission service: the service mails it and no
#   mail program is asked.
# The picture frame mailed and saved is of a class only the sender has ("Sender Only"): the archive the mail
# program got and the saved one are installed with -f in a second prefix, the friend's, which receives the class
# with them, plays the picture frame in /s and keeps it across a restart; the saved one also installs with the
# Linux module's --install and plays under the XScreenSaver daemon.
#   mailProgram.sh <Zintaro.scr> <wintool.exe> <StandInMailProgram.dll> <submission service> <native build>
#                  <archivetool.exe> <work>
set -uo pipefail
scr=$1 wintool=$2 standin=$3 service=$4 build=$5 archivetool=$6 work=$7
# shellcheck source=../../wine/gui-test.sh
source "$(dirname "$0")/../../wine/gui-test.sh"
fresh_folder "$work"
mkdir -p "$work/bin" "$work/xdg" "$work/attachments" "$work/saved" "$work/store" "$work/mails"
same() { check_equal "$1" "$3" "$2"; } # <name> <wanted> <got>
caption="Zintaro (www.orbenta.example)"
key='HKCU\Software\Orbenta\Zintaro'
clients='HKLM\Software\Clients\Mail'
client_name="Zintaro Stand-in Mail"
tool() { "$run" "$wintool" "$@" | tr -d '\r'; }

# The system's mail client, the dialog's fields and the server setting as other tests expect them.
restore() {
  wine reg add "$clients" /ve /d "Native Mail Client" /f >/dev/null 2>&1
  wine reg delete "$clients\\$client_name" /f >/dev/null 2>&1
  wine reg delete "$key" /v submissionServer /f >/dev/null 2>&1
  wine reg delete "$browser" /v Mailers /f >/dev/null 2>&1
  for value in senderName senderEmail recipientName{0,1,2} recipientEmail{0,1,2}; do
    wine reg delete "$key" /v "$value" /f >/dev/null 2>&1
  done
  [ -n "${service_pid:-}" ] && kill "$service_pid" 2>/dev/null
  [ -d "$work/friend/prefix" ] && ZT_WINE_DIR="$work/friend" "$here/scripts/wine-harness" stop "$work/friend" >/dev/null
}
trap restore EXIT

# Wine's browser helper, which its Simple MAPI hands the mailto: address to, tries /usr/bin/open before xdg-email;
# on a machine with xdg-utils that is xdg-open, which has no mail program to offer. The prefix names xdg-email
# alone, so that the stand-in on the PATH gets the message whether or not xdg-utils is installed.
browser='HKCU\Software\Wine\WineBrowser'
wine reg add "$browser" /v Mailers /d xdg-email /f >/dev/null

# The email dialog opens filled in: names with commas and letters beyond ASCII, as a registry file carries them.
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orbenta\\Zintaro]\r\n'
  printf '"senderName"="Müller, Anna"\r\n"senderEmail"="anna@example.org"\r\n'
  printf '"recipientName0"="Doe, John"\r\n"recipientEmail0"="john@example.org"\r\n'
  printf '"recipientName1"="Zoë Ångström"\r\n"recipientEmail1"="zoe@example.se"\r\n'
} | iconv -f UTF-8 -t UTF-16 >"$work/fields.reg"
"$run" regedit /s "$(zt_winpath "$work/fields.reg")"
cp "$standin" "$work/StandInMailProgram.dll"

uses_stand_in() { # registers the stand-in mail program as the system's mail client
  wine reg add "$clients\\$client_name" /v DLLPath /d "$(zt_winpath "$work/StandInMailProgram.dll")" /f >/dev/null
  wine reg add "$clients" /ve /d "$client_name" /f >/dev/null
}
uses_wine_mail() { wine reg add "$clients" /ve /d "Native Mail Client" /f >/dev/null; }

pid= dialog= frame= folder=
# email <name> [wine variables...]: starts the tool with -e as the E key of the screensaver does, presses OK in the
# email dialog, and learns the current picture frame's name. The PATH holds the stand-in xdg-email.
email() {
  local name=$1
  shift
  rm -f "$work/$name.log"
  env PATH="$work/bin:$PATH" ZT_XDG_EMAIL_OUT="$work/xdg" ZT_MAIL_RECORD="$(zt_winpath "$work/$name.record")" \
    ZT_MAIL_ATTACHMENTS="$(zt_winpath "$work/attachments")" KELPWIRE_LOG="$(zt_winpath "$work/$name.log")" "$@" \
    wine "$scr" -e >/dev/null 2>&1 &
  pid=$!
  dialog=$(tool find "$caption" 60)
  local form
  form=$(tool find "Email Picture Frame" 30) || { echo "FAIL $name: no email dialog"; failures=$((failures + 1)); return 1; }
  frame=$(tool state "$dialog" 1101 | cut -d' ' -f4-)
  click "$form" 1
}
# done_with <name>: "Done" ends the tool; the archive the mail program got is gone from the library's folder.
done_with() {
  local i
  click "$dialog" 1048
  for i in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  check "$1: Done ends the tool" bash -c "! kill -0 $pid 2>/dev/null"
  local record="$work/$1.record"
  if [ -e "$record" ]; then
    same "$1: the archive was made in the library's folder" "path: ${library_windows,,}\\email.pfa" \
      "$(grep '^path: ' "$record" | tr '[:upper:]' '[:lower:]')"
  fi
  check "$1: and deleted from it" test ! -e "$library/email.pfa"
}
no_box() { # <name>: after the mail program's answer no message box shows
  local i
  for i in $(seq 100); do grep -q '^MAPISendMail answered' "$work/$1.log" 2>/dev/null && break; sleep 0.1; done
  check "$1: no message box" bash -c "! \"$run\" \"$wintool\" find 'Couldn'\''t send picture frame!' 1 >/dev/null 2>&1 &&
    ! \"$run\" \"$wintool\" find 'Success!' 0.2 >/dev/null 2>&1"
}
# percent-decoded <text>: a mailto address's %XX escapes as the bytes they stand for.
decoded() { printf '%b' "$(sed 's/%\([0-9A-Fa-f][0-9A-Fa-f]\)/\\x\1/g' <<<"$1")"; }
wanted_text() { # <frame name>: the message's text, as the program writes it
  printf 'Hello,\r\n\r\nMüller, Anna sends you the Zintaro picture frame "%s": a dancing figure that wears a photograph of Müller, Anna'"'"'s own choosing.\r\n\r\nThe picture frame is the attached file %s.pfa. Zintaro is a screensaver for Windows. Once Zintaro is installed, double-click the file: Zintaro installs the picture frame and opens it in its configuration tool, and from then on it dances in your screensaver.\r\n' "$1" "$1"
}
subject="A Zintaro picture frame from Müller, Anna"
cp "$here/tests/mail/win32/xdg-email" "$work/bin/xdg-email"

# The user's library folder, where the program makes the archive it mails.
library_windows="$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Orbenta\\pictureFrames"
library=$(winepath -u "$library_windows" 2>/dev/null)

# ---- the sender's library: a class of the sender's own, and the current picture frame is of it ----
sender_library="$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta\pictureFrames"
sender_folder=$(winepath -u "$sender_library" 2>/dev/null)
installed="$WINEPREFIX/drive_c/windows/Orbenta/pictureFrames"
# The user's library as the program's first start makes it: the starter library and the installed classes.
rm -rf "$sender_folder" && mkdir -p "$sender_folder"
cp -rp "$installed/starter/." "$sender_folder/"
find "$installed" -maxdepth 1 -type f -exec cp -p {} "$sender_folder/" \;
for ext in msh skl pfa; do cp "$installed/Jiglet.$ext" "$sender_folder/SenderOnly.$ext"; done
sed -e 's/^PictureFrame "Jiglet"/PictureFrame "Sender Only"/' -e 's/"Jiglet\.\(msh\|skl\|pfa\)"/"SenderOnly.\1"/' \
  "$installed/Jiglet.cfg" >"$sender_folder/SenderOnly.cfg"
own_frame=$("$run" "$archivetool" retype "$sender_library" Jiglet "Sender Only" | tr -d '\r')
check "the sender has a picture frame of the class only the sender has ($own_frame)" test -n "$own_frame"
wine reg add "$key" /v currentPictureFrame /d "$own_frame" /f >/dev/null

# ---- Wine's Simple MAPI: the message goes to the desktop's mail program through xdg-email ----
uses_wine_mail
email wine
for _ in $(seq 100); do [ -s "$work/xdg/count" ] && break; sleep 0.1; done
check "wine: xdg-email was called" test -s "$work/xdg/count"
mailto=$(cat "$work/xdg/arg1" 2>/dev/null)
same "wine: the recipients" "mailto:john@example.org,zoe@example.se" "${mailto%%\?*}"
# This Wine's Simple MAPI escapes letters beyond ASCII in the address as ISO-8859-1 bytes (%FC for ü), not UTF-8.
field() { decoded "$(sed -n "s/.*[?&]$1=\([^&]*\).*/\1/p" <<<"$mailto")" | iconv -f ISO-8859-1 -t UTF-8; }
same "wine: the subject" "$subject" "$(field subject)"
same "wine: the text" "$(wanted_text "$frame")" "$(field body)"
# This Wine's Simple MAPI leaves attachments out (it logs that it ignores them): the attachment is checked with the
# registered stand-in below.
no_box wine
done_with wine
import -window root "$work/wine.png"

# ---- a mail program of the system's: names, flags and the attachment ----
uses_stand_in
rm -rf "$work/xdg"/*
email client
no_box client
record="$work/client.record"
check "client: the mail program got the message" test -s "$record"
same "client: the flags (dialog, log-on)" "flags: 9" "$(sed -n 1p "$record")"
same "client: sender and recipients with their names" \
  "from: Müller, Anna <SMTP:anna@example.org>|to: Doe, John <SMTP:john@example.org>|to: Zoë Ångström <SMTP:zoe@example.se>" \
  "$(grep -E '^(from|to|other): ' "$record" | tr '\n' '|' | sed 's/|$//')"
same "client: the subject" "subject: $subject" "$(grep '^subject: ' "$record")"
same "client: the attachment's name" "attachment: $frame.pfa" "$(grep '^attachment: ' "$record")"
same "client: the attachment was there during the call" "copied: 1" "$(grep '^copied: ' "$record")"
same "client: the text" "$(wanted_text "$frame")" "$(sed '1,/^text:$/d' "$record")"
check "client: xdg-email was not called" test ! -e "$work/xdg/count"
attached="$work/attachments/$frame.pfa"
check "client: the attachment is a picture frame archive" test "$(head -c 4 "$attached" 2>/dev/null)" = kw00
done_with client

# ---- the user closes the message in the mail program: no error ----
email cancel ZT_MAIL_ANSWER=1
no_box cancel
check "cancel: logged" grep -q '^MAPISendMail answered 1' "$work/cancel.log"
done_with cancel

# ---- the mail program fails: the offer to save, declined ----
email failure ZT_MAIL_ANSWER=2
box=$(tool find "Couldn't send picture frame!" 20)
check "failure: the offer to save" bash -c "\"$run\" \"$wintool\" text '$box' | grep -q 'Simple MAPI error 2'"
check "failure: which asks" bash -c "\"$run\" \"$wintool\" text '$box' | grep -q 'Save the picture frame as a file instead'"
import -window root "$work/offer.png"
click "$box" 7
check "failure: No saves nothing" tool gone "Couldn't send picture frame!" 10
check "failure: and opens no save dialog" bash -c "! \"$run\" \"$wintool\" find 'Save As' 1 >/dev/null 2>&1"
done_with failure

# ---- no mail program at all: saved through the save dialog ----
uses_wine_mail
rm -f "$work/bin/xdg-email"
email nomail WINEDLLOVERRIDES="$WINEDLLOVERRIDES;mapi32="
box=$(tool find "Couldn't send picture frame!" 20)
check "nomail: the offer to save" bash -c "\"$run\" \"$wintool\" text '$box' | grep -q 'There is no mail program on this computer'"
click "$box" 6
save=$(tool find "Save As" 20)
check "nomail: the save dialog" test -n "$save"
# The file name field: a combo box's edit in the dialog of this era, a plain edit in the older one.
name_field=1148
centre_of "$save" "$name_field" || { name_field=1152; centre_of "$save" "$name_field"; }
same "nomail: the suggested name" "$frame.pfa" "$(tool item "$save" "$name_field")"
import -window root "$work/save.png"
xdotool mousemove "$x" "$y" click 1
xdotool key End shift+Home BackSpace
xdotool type --delay 10 -- "$(zt_winpath "$work/saved")\\$frame.pfa"
xdotool key Return
saved_box=$(tool find "Picture frame saved" 20)
check "nomail: saved" test -n "$saved_box"
check "nomail: says where" bash -c "\"$run\" \"$wintool\" text '$saved_box' | grep -qF '$(zt_winpath "$work/saved")\\$frame.pfa'"
[ -n "$saved_box" ] && press_until_closed "$saved_box" Return
saved="$work/saved/$frame.pfa"
check "nomail: the saved file is a picture frame archive" test "$(head -c 4 "$saved" 2>/dev/null)" = kw00
done_with nomail

# ---- the user's submissionServer: the loopback service mails it, no mail program is asked ----
cp "$here/tests/mail/win32/xdg-email" "$work/bin/xdg-email"
rm -rf "$work/xdg"/*
uses_stand_in
ZT_SENDMAIL_OUT="$work/mails" "$service" --store "$work/store" --port 0 --port-file "$work/port" --timeout 5 \
  --sendmail "$here/tests/submission-service/sendmail-stand-in -t -i" >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
wine reg add "$key" /v submissionServer /d "127.0.0.1:$(cat "$work/port")" /f >/dev/null
email server
sent=$(tool find "Success!" 30)
check "server: mailed" test -n "$sent"
[ -n "$sent" ] && press_until_closed "$sent" Return
check "server: the service stored the archive" test "$(find "$work/store" -name '*.pfa' | wc -l)" -eq 1
check "server: and mailed it" test "$(find "$work/mails" -name '*.eml' | wc -l)" -eq 1
same "server: the log names the server" "Mailing through the submission server 127.0.0.1:$(cat "$work/port")" \
  "$(tr -d '\r' <"$work/server.log" | grep '^Mailing through')"
check "server: no mail program was asked" test ! -e "$work/server.record" -a ! -e "$work/xdg/count"
check "server: nor Simple MAPI" bash -c "! grep -q '^MAPISendMail' '$work/server.log'"
click "$dialog" 1048
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done

# ---- the friend's side: a prefix of its own installs what arrived ----
friend="$work/friend"
ZT_WINE_DIR="$friend" "$here/scripts/wine-harness" start "$friend" --install "$(dirname "$scr")" "$build" >/dev/null
install_friend() { # <name> <archive>
  local name=$1 box friend_dialog
  ZT_WINE_DIR="$friend" "$run" --log "$work/$name.log" "$scr" -f "$(zt_winpath "$2")" >/dev/null 2>&1 &
  local friend_pid=$!
  box=$(ZT_WINE_DIR="$friend" "$run" "$wintool" find Zintaro 60 | tr -d '\r')
  check "$name: installed" bash -c "ZT_WINE_DIR='$friend' '$run' '$wintool' text '$box' | grep -q 'successfully installed'"
  [ -n "$box" ] && ZT_WINE_DIR="$friend" WINEPREFIX="$friend/prefix" press_until_closed "$box" Return
  friend_dialog=$(ZT_WINE_DIR="$friend" "$run" "$wintool" find "$caption" 60 | tr -d '\r')
  check "$name: the tool opens on it" bash -c \
    "ZT_WINE_DIR='$friend' '$run' '$wintool' state '$friend_dialog' 1101 | tr -d '\r' | cut -d' ' -f4- | grep -qxF '$frame'"
  ZT_WINE_DIR="$friend" WINEPREFIX="$friend/prefix" click "$friend_dialog" 1048
  wait "$friend_pid"
}
friend_library=$(ZT_WINE_DIR="$friend" "$run" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
friend_library=$(WINEPREFIX="$friend/prefix" winepath -u "$friend_library\Orbenta\pictureFrames" 2>/dev/null)
check "the friend lacks the class" test ! -e "$friend/prefix/drive_c/windows/Orbenta/pictureFrames/SenderOnly.cfg"
for archive in "$attached" "$saved"; do
  check "$(basename "$(dirname "$archive")"): the archive carries the class only the sender has" \
    grep -qa 'class\.SenderOnly\.cfg' "$archive"
done
install_friend "friend-mailed" "$attached"
for f in SenderOnly.cfg SenderOnly.msh SenderOnly.skl SenderOnly.pfa; do
  check "friend: the class came with it: $f" cmp -s "$sender_folder/$f" "$friend_library/$f"
done
check "friend: installing the class is logged" \
  grep -q 'Installed the picture frame class "Sender Only" that came with the archive' "$work/friend-mailed.log"
install_friend "friend-saved" "$saved"
check "friend: the second copy needs no class" \
  bash -c "! grep -q 'Installed the picture frame class' '$work/friend-saved.log'"

# The friend's screensaver starts with the received picture frame, and again after a restart.
play_friend() { # <name>: /s for a while; the figure it starts with, a screenshot, and the end by a mouse move
  local name=$1 pid i
  xdotool mousemove 10 10
  ZT_WINE_DIR="$friend" "$run" --log "$work/$name.log" "$scr" /s >/dev/null 2>&1 &
  pid=$!
  for i in $(seq 150); do grep -q '^Loading meshes from' "$work/$name.log" 2>/dev/null && break; sleep 0.2; done
  sleep 3
  import -window root "$work/$name.png"
  same "$name: starts with the received picture frame" 'Loading meshes from "SenderOnly.msh"' \
    "$(tr -d '\r' <"$work/$name.log" | grep -m1 '^Loading meshes from')"
  check "$name: the figure shows" awk -v m="$(convert "$work/$name.png" -crop 320x440+352+164 +repage \
    -colorspace Gray -format '%[fx:mean]' info:)" 'BEGIN { exit !(m > 0.04) }'
  xdotool mousemove 500 400 sleep 0.3 mousemove 700 600
  for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  check "$name: a mouse move ends it" bash -c "! kill -0 $pid 2>/dev/null"
  wait "$pid" 2>/dev/null
}
play_friend friend-screensaver
play_friend friend-restarted

# The same saved archive on Linux: the module installs it and starts with it under the daemon.
check "linux: the saved archive plays under the daemon" "$here/tests/linux/daemon.sh" \
  "$build/linux/root/usr/libexec/xscreensaver/zintaro" "$work/linux" "$saved" SenderOnly.msh

finish "screenshots in $work"
