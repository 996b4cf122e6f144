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
# shellcheck source=frame-match.sh
source "$(dirname "$0")/frame-match.sh"
trap fresh EXIT
fresh

# The Windows program saves the library: the configuration tool opens on it and "Done" writes it back.
"$run" reg delete "$key" /f >/dev/null 2>&1
"$run" --log "$work/configure.log" "$scr" /c >/dev/null 2>&1 &
tool_pid=$!
dialog=$(find_window "Zintaro (www.orbenta.example)" 60)
check "the configuration tool opens" [ -n "$dialog" ]
[ -z "$dialog" ] || click "$dialog" 1048 # Done
wait "$tool_pid"
check "Done saved the library" grep -q '^kwcr' "$windows_library/instances.cfg"
# Both start on the second picture frame.
"$run" reg add "$key" /v index /t REG_DWORD /d 1 /f >/dev/null
windows_frame

# The same files in a Linux user's library, and the same choice in the module's settings.
home="$work/home"
copy_user_files "$windows_library" "$(linux_library "$home")"
mkdir -p "$home/.config/zintaro"
printf 'Software\\Orbenta\\Zintaro\\index=1\n' >"$home/.config/zintaro/settings"
linux_frame "$home"
frames_match
finish "frames in $work"
