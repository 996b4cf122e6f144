# Sourced by the Wine tests that show one library drawn alike by the Windows screensaver and the Linux module (after
# tests/wine/gui-test.sh): both on the same test clock, each seeded from it, draw the same frame at the same time
# of the clock and different ones a second apart. The caller sets scr, module, native, dist and work. Defines:
#
#   key                            the program's registry key
#   windows_library                the Windows user's own library (a Unix path), which the program makes at its
#                                  first start when it is missing
#   fresh                          lays the installed product out in the prefix again, the users' libraries gone
#   linux_library <home>           the library folder of a Linux user with that home
#   copy_user_files <from> <to>    a library's own files (picture frames, textures, pictures), not the classes
#   windows_frame                  the screensaver on the test clock, until it has written the frame compared
#   linux_frame <home>             the module in that home on the same clock, until it has written that frame
#   frames_match                   both frames show the figure; those of the same time match, a second apart not
# shellcheck shell=bash disable=SC2034,SC2154 # the variables the caller and gui-test.sh share
: "${scr:?}" "${module:?}" "${native:?}" "${dist:?}" "${work:?}"
key='HKCU\Software\Orbenta\Zintaro'
windows_library=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta\pictureFrames" 2>/dev/null)
fresh() { "$here/scripts/install-prefix" "$WINEPREFIX" "$dist" "$native" >/dev/null; }
clock=100000,40
at=$((100000 + 4000))
other=$((100000 + 3000))

linux_library() { printf '%s/.local/share/zintaro/pictureFrames' "$1"; }
copy_user_files() {
  mkdir -p "$2" && cp -r "$1"/instances.cfg "$1"/textures.cfg "$1"/tex[0-9]* "$1"/images "$2/"
}

windows_frame() {
  local ss_pid
  ZINTARO_TEST_CLOCK=$clock ZINTARO_FRAME_CAPTURE="$(zt_winpath "$work")\\windows-%u.ppm" \
    "$run" --log "$work/windows.log" "$scr" /s >/dev/null 2>&1 &
  ss_pid=$!
  check "the Windows program draws the frame" wait_for 120 test -s "$work/windows-$at.ppm"
  xdotool mousemove 512 384 key space
  ended "$ss_pid" 10 || kill "$ss_pid" 2>/dev/null
  wait "$ss_pid" 2>/dev/null
}

linux_frame() {
  local module_pid
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$1" ZINTARO_TEST_CLOCK=$clock \
    ZINTARO_FRAME_CAPTURE="$work/linux-%u.ppm" "$module" >"$work/linux.log" 2>&1 &
  module_pid=$!
  check "the Linux module draws the frame" wait_for 60 test -s "$work/linux-$at.ppm"
  kill -TERM "$module_pid" 2>/dev/null
  wait "$module_pid"
  check "the module ends on SIGTERM" [ $? = 0 ]
}

frames_match() {
  local f same apart
  for f in windows-$at windows-$other linux-$at; do convert "$work/$f.ppm" "$work/$f.png" 2>/dev/null; done
  check "the Windows frame shows the figure" above "$(mean_of "$work/windows-$at.png" 320x440+352+164)" 0.04
  check "the Linux frame shows the figure" above "$(mean_of "$work/linux-$at.png" 320x440+352+164)" 0.04
  same=$(differing "$work/windows-$at.png" "$work/linux-$at.png")
  apart=$(differing "$work/windows-$other.png" "$work/linux-$at.png")
  echo "pixels that differ: $same at the same time, $apart a second apart"
  check "the frames of the same time match (fewer than 0.5 % of the pixels differ)" [ "${same:-999999}" -lt 3932 ]
  check "frames a second apart do not" [ "${apart:-0}" -gt $((same * 4 + 2000)) ]
}
