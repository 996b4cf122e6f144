#!/usr/bin/env bash
# A library saved by the Windows program under Wine plays in the Linux module with the same picture: the
# configuration tool's "Done" saves the installed library, its user's part goes into a Linux home, and the frames
# each program draws at the same time of the test clock (both seeded from it) match, while frames a second apart
# do not.
set -uo pipefail
scr=$1 wintool=$2 module=$3 native=$4 dist=$5 work=$6
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"
key='HKCU\Software\Orbenta\Zintaro'
# The Windows user's own library, which the program makes at its first start.
library=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta\pictureFrames" 2>/dev/null)
fresh() { "$here/scripts/install-prefix" "$WINEPREFIX" "$dist" "$native" >/dev/null; }
trap fresh EXIT
fresh
clock=100000,40
at=$((100000 + 4000))
other=$((100000 + 3000))

# The Windows program saves the library: the configuration tool opens on it and "Done" writes it back.
"$run" reg delete "$key" /f >/dev/null 2>&1
"$run" --log "$work/configure.log" "$scr" /c >/dev/null 2>&1 &
tool_pid=$!
dialog=$(find_window "Zintaro (www.orbenta.example)" 60)
check "the configuration tool opens" [ -n "$dialog" ]
[ -z "$dialog" ] || click "$dialog" 1048 # Done
wait "$tool_pid"
check "Done saved the library" grep -q '^kwcr' "$library/instances.cfg"
# Both start on the second picture frame.
"$run" reg add "$key" /v index /t REG_DWORD /d 1 /f >/dev/null

# The Windows screensaver on the test clock, until it has written the frame of the time compared.
ZINTARO_TEST_CLOCK=$clock ZINTARO_FRAME_CAPTURE="$(zt_winpath "$work")\\windows-%u.ppm" \
  "$run" --log "$work/windows.log" "$scr" /s >/dev/null 2>&1 &
ss_pid=$!
check "the Windows program draws the frame" wait_for 120 test -s "$work/windows-$at.ppm"
xdotool mousemove 512 384 key space
for _ in $(seq 100); do kill -0 "$ss_pid" 2>/dev/null || break; sleep 0.1; done
kill "$ss_pid" 2>/dev/null
wait "$ss_pid" 2>/dev/null

# The same files in a Linux user's library, and the same choice in the module's settings.
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME
mine="$HOME/.local/share/zintaro/pictureFrames"
mkdir -p "$mine" "$HOME/.config/zintaro"
cp -r "$library"/instances.cfg "$library"/textures.cfg "$library"/tex[0-9]* "$library"/images "$mine/"
printf 'Software\\Orbenta\\Zintaro\\index=1\n' >"$HOME/.config/zintaro/settings"
ZINTARO_TEST_CLOCK=$clock ZINTARO_FRAME_CAPTURE="$work/linux-%u.ppm" "$module" >"$work/linux.log" 2>&1 &
module_pid=$!
check "the Linux module draws the frame" wait_for 60 test -s "$work/linux-$at.ppm"
kill -TERM "$module_pid" 2>/dev/null
wait "$module_pid"
check "the module ends on SIGTERM" [ $? = 0 ]

for f in windows-$at windows-$other linux-$at; do convert "$work/$f.ppm" "$work/$f.png" 2>/dev/null; done
check "the Windows frame shows the figure" above "$(mean_of "$work/windows-$at.png" 320x440+352+164)" 0.04
check "the Linux frame shows the figure" above "$(mean_of "$work/linux-$at.png" 320x440+352+164)" 0.04
same=$(differing "$work/windows-$at.png" "$work/linux-$at.png")
apart=$(differing "$work/windows-$other.png" "$work/linux-$at.png")
echo "pixels that differ: $same at the same time, $apart a second apart"
check "the frames of the same time match (fewer than 0.5 % of the pixels differ)" [ "${same:-999999}" -lt 3932 ]
check "frames a second apart do not" [ "${apart:-0}" -gt $((same * 4 + 2000)) ]
finish "frames in $work"
