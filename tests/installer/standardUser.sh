#!/usr/bin/env bash
# Zintaro as a standard user meets it: Wine run by an unprivileged Unix user in a prefix of that user's own, where
# the product's files in the Windows directory (the programs, the classes, the library an earlier version kept
# there) belong to root and are read-only. The library of the Windows directory and the user's redirected copy are
# carried over once; the configuration tool's new picture frame and photograph, -f and the screensaver all work in
# the user's own folder; nothing is written under the Windows directory; the uninstaller, lacking the rights, names
# what it leaves.
#   standardUser.sh <dist folder> <generated library> <wintool.exe> <archivetool.exe> <work folder>
set -uo pipefail
dist=$1 content=$2 wintool=$3 archivetool=$4 work=$5
# The shared tally and checks; the windows and the registry are asked as the user, through this script's own
# helpers below.
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
user=nobody
group=$(id -gn "$user")

rm -rf "$work"
mkdir -p "$work/home"
chmod 755 "$work"
chown "$user:$group" "$work/home"
prefix="$work/home/prefix"
windows="$prefix/drive_c/windows"

# as_user <program> [arguments...]: runs it as the user, in the user's prefix, with nothing of root's environment.
as_user() {
  setpriv --reuid="$user" --regid="$group" --clear-groups env -i HOME="$work/home" USER="$user" LOGNAME="$user" \
    PATH="$PATH" DISPLAY="$DISPLAY" WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    LC_ALL=C.UTF-8 DISABLE_PRINTF=1 ${KELPWIRE_LOG:+KELPWIRE_LOG="$KELPWIRE_LOG"} "$@"
}
wine_() { as_user wine "$@" </dev/null 2>/dev/null; }
tool() { wine_ "$wintool" "$@" | tr -d '\r'; }
# logged_run <name> <arguments...>: starts Zintaro.scr as the user in the background, its log in $work/<name>.log.
logged_run() {
  local name=$1
  shift
  : >"$work/$name.log" && chmod 666 "$work/$name.log"
  KELPWIRE_LOG=$(zt_winpath "$work/$name.log") as_user wine 'C:\windows\Zintaro.scr' "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
}
# user_program_exit <seconds>: the exit code of the last program started, or 124 when it does not end (the user's
# Wine is ended then, so that nothing of it stays for what follows).
user_program_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$pid" 2>/dev/null; do
    if [ $SECONDS -ge $deadline ]; then
      as_user wineserver -k 2>/dev/null
      wait "$pid" 2>/dev/null
      return 124
    fi
    sleep 0.2
  done
  wait "$pid"
}
click_back() { # <window> <item>: the middle of the item, with the pointer put back
  local l t r b X Y
  eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
  read -r l t r b < <(tool rect "$1" "$2") || return 1
  xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1 mousemove "$X" "$Y"
}
# key_until_closed <window> <key>: the key for that window, with the pointer over it, until the window is gone
# (about 10 s at most): a window can exist before it takes keys.
key_until_closed() {
  local l t r b X Y attempt poll
  eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    read -r l t r b < <(tool rect "$1") || return 0
    xdotool mousemove $(((l + r) / 2)) $((t + (b - t) / 4)) key "$2" mousemove "$X" "$Y"
    for poll in 1 2 3 4 5; do
      tool rect "$1" >/dev/null || return 0
      sleep 0.2
    done
  done
  return 1
}
# answer <caption> <key>: the box of that caption is awaited, its text kept in $work/box, and answered.
answer() {
  local box
  box=$(tool find "$1" 60) || { fail "no box \"$1\""; return 1; }
  tool text "$box" >"$work/box"
  import -window root "$work/box-${1//[^A-Za-z]/_}.png" 2>/dev/null
  key_until_closed "$box" "$2" || fail "box \"$1\" did not take $2"
}
# Every name under the Windows directory with its size and time.
windows_state() { (cd "$windows" && find . -printf '%p %s %T@\n' | LC_ALL=C sort) >"$1"; }
# The user's picture frames as the product's own reader lists them: instance, texture, source.
frames() { wine_ "$archivetool" list "$1" | tr -d '\r'; }

# ---- the user's prefix, the product root-owned in its Windows directory ----
xhost "+si:localuser:$user" >/dev/null
as_user wineboot -i </dev/null >/dev/null 2>&1
as_user wineserver -w
check "the user's prefix" [ -d "$windows" ]
cp /usr/share/wine/fonts/* "$windows/Fonts/" && chown "$user:$group" "$windows"/Fonts/*
cp "$wintool" "$work/wintool.exe" && chmod 755 "$work/wintool.exe"
wintool="$work/wintool.exe"
cp "$dist/Zintaro.scr" "$dist/Uninstaller.exe" "$windows/"
"$here/scripts/library-layout" "$content" "$windows/Orbenta/pictureFrames"
# The library an earlier version kept in the Windows directory (the generated library as it lay there), and the copy
# an older system redirected the user's writes to: a picture and a texture of the user's own.
cp -R "$content"/instances.cfg "$content"/textures.cfg "$content"/tex[0-9]* "$content"/images \
  "$windows/Orbenta/pictureFrames/"
appdata=$(wine_ cmd /c 'echo %APPDATA%' | tr -d '\r')
local_appdata=$(wine_ cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')
redirected=$(as_user winepath -u "$local_appdata\\VirtualStore\\windows\\Orbenta\\pictureFrames" 2>/dev/null)
user_library_windows="$appdata\\Orbenta\\pictureFrames"
user_library=$(as_user winepath -u "$user_library_windows" 2>/dev/null)
as_user mkdir -p "$redirected/images"
as_user cp "$content/images/image000.jpg" "$redirected/images/image050.jpg"
as_user cp "$content/tex0000" "$redirected/tex0050"
# And a texture the user changed there, which wins over the Windows directory's.
as_user cp "$content/tex0001" "$redirected/tex0000"
chown -R root:root "$windows/Zintaro.scr" "$windows/Uninstaller.exe" "$windows/Orbenta"
chmod -R a-w "$windows/Zintaro.scr" "$windows/Uninstaller.exe" "$windows/Orbenta"
check "the user cannot write the product's folder" not as_user touch "$windows/Orbenta/pictureFrames/probe" 2>/dev/null
old_frames=$(frames 'C:\windows\Orbenta\pictureFrames')
check_equal "the old library holds the starter's three frames" "$(wc -l <<<"$old_frames")" 3
windows_state "$work/windows.start"

# ---- the first start: carried over from both places, then the screensaver plays the user's library ----
logged_run screensaver /s
saver=$(tool find Wavorelle 60) || fail "screensaver: no window"
shot="$work/screensaver.png"
for _ in $(seq 40); do
  import -window root "$shot" 2>/dev/null
  above=$(convert "$shot" -crop 320x440+352+164 -format '%[fx:mean>0.04]' info: 2>/dev/null)
  [ "$above" = 1 ] && break
  sleep 0.25
done
check_equal "screensaver: the figure shows" "$above" 1
# A key ends it, as it ends any screensaver.
key_until_closed "$saver" space || fail "screensaver: a key does not end it"
user_program_exit 30
check_equal "screensaver: exit code" $? 0
# The library the screensaver played is the user's own: its descriptions were written there by this start.
check "screensaver: the user's library, written at the first start" [ "$user_library/textures.cfg" -nt "$work/windows.start" ]
check "carried over from the Windows directory: its classes" cmp -s "$windows/Orbenta/pictureFrames/Jiglet.cfg" \
  "$user_library/Jiglet.cfg"
# The descriptions are written again at once, with the pictures' new places (the listing below).
for f in tex0001 tex0002 images/image000.jpg images/image001.jpg images/image002.jpg; do
  check "carried over intact: $f" cmp -s "$content/$f" "$user_library/$f"
done
check "carried over intact: the redirected picture" cmp -s "$content/images/image000.jpg" "$user_library/images/image050.jpg"
check "carried over intact: the redirected texture" cmp -s "$content/tex0000" "$user_library/tex0050"
check "carried over: the redirected copy wins" cmp -s "$content/tex0001" "$user_library/tex0000"
new_frames=$(frames "$user_library_windows")
check_equal "every picture frame carried over, its picture now the user's copy" "$new_frames" \
  "$(sed "s|C:\\\\windows\\\\Orbenta\\\\pictureFrames|${user_library_windows//\\/\\\\}|" <<<"$old_frames")"

# ---- -f installs a received archive into the user's library; the tool opens on it and Done saves ----
as_user mkdir -p "$prefix/drive_c/mail"
wine_ "$archivetool" make "$user_library_windows" inst0001 'C:\mail\friend.pfa' || fail "archivetool make"
windows_state "$work/windows.first"
if diff "$work/windows.start" "$work/windows.first" >"$work/windows.diff"; then pass; else
  fail "the first start wrote under the Windows directory:"; sed 's/^/    /' "$work/windows.diff"
fi
echo "a file the earlier version left" >"$work/late" && cp "$work/late" "$windows/Orbenta/pictureFrames/tex0009"
windows_state "$work/windows.before"
logged_run install -f 'C:\mail\friend.pfa'
answer Zintaro Return
check_equal "-f: the program's answer" "$(grep -c 'successfully installed' "$work/box")" 1
if dialog=$(tool find "Zintaro (www.orbenta.example)" 60); then
  check_equal "-f: the tool on the new picture frame" "$(tool state "$dialog" 1115 | cut -d' ' -f4-)" "4 of 4"
  click_back "$dialog" 1048
else
  fail "-f: no configuration tool"
fi
user_program_exit 60
check_equal "-f: exit code" $? 0
check_equal "-f: four picture frames" "$(frames "$user_library_windows" | wc -l)" 4
check "-f: not carried over again: the old place's late file stays there" [ ! -e "$user_library/tex0009" ]

# ---- the configuration tool: a new picture frame with a photograph, Done, and a new start shows it ----
photos="$work/photos"
mkdir -p "$photos" && cp "$content/images/image001.jpg" "$photos/Strand.jpg" && chmod -R a+rX "$photos"
logged_run configure
dialog=$(tool find "Zintaro (www.orbenta.example)" 60) || fail "configure: no dialog"
click_back "$dialog" 1089
for _ in $(seq 50); do [ "$(tool state "$dialog" 1115 | cut -d' ' -f4-)" = "5 of 5" ] && break; sleep 0.1; done
check_equal "configure: the new picture frame" "$(tool state "$dialog" 1115 | cut -d' ' -f4-)" "5 of 5"
click_back "$dialog" 1091
if open=$(tool find Open 20); then
  click_back "$open" 1148 || click_back "$open" 1152
  xdotool type --delay 20 "$(zt_winpath "$photos/Strand.jpg")"
  xdotool key Return
else
  fail "configure: no open-file dialog"
fi
copied() { local f; for f in "$user_library"/images/*; do cmp -s "$photos/Strand.jpg" "$f" && return 0; done; return 1; }
for _ in $(seq 50); do copied && break; sleep 0.1; done
check "configure: the photograph copied into the user's images" copied
pictures=$(tool state "$dialog" 1116 | awk '{ print $NF }')
click_back "$dialog" 1048
user_program_exit 30
check_equal "configure: exit code" $? 0
logged_run again
dialog=$(tool find "Zintaro (www.orbenta.example)" 60) || fail "again: no dialog"
check_equal "again: the new picture frame is kept" "$(tool state "$dialog" 1115 | awk '{ print $NF }')" 5
check_equal "again: its picture is kept" "$(tool state "$dialog" 1116 | awk '{ print $NF }')" "$pictures"
click_back "$dialog" 1048
user_program_exit 30
check_equal "again: exit code" $? 0
windows_state "$work/windows.after"
if diff "$work/windows.before" "$work/windows.after" >"$work/windows.diff"; then pass; else
  fail "something was written under the Windows directory:"; sed 's/^/    /' "$work/windows.diff"
fi

# ---- the uninstaller without the rights: the root-owned files stay, and its last box names them ----
: >"$work/uninstall.log" && chmod 666 "$work/uninstall.log"
KELPWIRE_LOG=$(zt_winpath "$work/uninstall.log") as_user wine 'C:\windows\Uninstaller.exe' </dev/null >/dev/null 2>&1 &
pid=$!
answer "Are you sure?" Return
check_equal "uninstall: the question names the user's library" "$(grep -c "${user_library_windows//\\/\\\\}" "$work/box")" 1
answer "Removal incomplete" Return
check "uninstall: no report of success" not grep -q "has been uninstalled" "$work/box"
check_equal "uninstall: the box names the program" "$(grep -cxF 'C:\windows\Zintaro.scr (access denied)' "$work/box")" 1
check_equal "uninstall: and the installed library's files" "$(grep -cE '^C:\\windows\\Orbenta\\pictureFrames\\' "$work/box")" 11
check_equal "uninstall: and how many more" "$(grep -cE '^\.\.\. and [0-9]+ more$' "$work/box")" 1
user_program_exit 30
check_equal "uninstall: exit code" $? 0
check "uninstall: the program is still there" [ -f "$windows/Zintaro.scr" ]
check "uninstall: the user's own library is gone" [ ! -e "$user_library" ]

as_user wineserver -k
xhost "-si:localuser:$user" >/dev/null
finish
