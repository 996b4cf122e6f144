# Sourced by the tests that drive zintaro-config with real X input (after tests/support/display-checks.sh, through
# display.sh or tests/wine/gui-test.sh): the positions of its controls come from the capture build's layout file.
# The caller sets tool (the capture build), layout (the layout file's path), library (the library folder) and
# work, and may keep the processes to end in children. Defines:
#
#   start_tool [VAR=value...]      starts the tool (with those variables) in the library folder, sets tool_pid;
#                                  false when its window does not come up
#   at <item>, click_on <item>     the centre of a control (by its item number or name), a click there
#   window_named <name>            a window of that name shows
#   focused_on <name>              the window of that name has the keyboard's focus
#   images_at_least <n>            the library holds at least n pictures
#   changed_since <file> <md5>     the file's bytes are no longer those
#   add_picture <file>             New Picture…, the path typed into the file chooser; the picture is added
#   choose_colour <item> <#rrggbb> the part's colour button, the colour typed into the colour chooser
#   press_done                     Done; the tool saves and ends
#   share_of <picture> <hue> [geometry]  the share of its pixels (or of that part's) of a hue whatever the light on
#                                  them: green (the colour the tests choose) or magenta (their PNG's)
# shellcheck shell=bash
: "${tool:?}" "${layout:?}" "${library:?}" "${work:?}"

start_tool() {
  rm -f "$layout"
  # Started from the root folder, as a menu may start it: the tool finds every file through the library's folder.
  (cd / && exec env ZINTARO_CONFIG_LAYOUT="$layout" "$@" "$tool") >>"$work/tool.log" 2>&1 &
  tool_pid=$!
  children+=("$tool_pid")
  wait_for 30 test -s "$layout"
}
at() {
  awk -v n="$1" '$1 == n { printf "%d %d", $2 + $4 / 2, $3 + $5 / 2 }' "$layout"
}
click_on() {
  local xy
  xy=$(at "$1")
  # shellcheck disable=SC2086
  xdotool mousemove $xy click 1
}
window_named() { xdotool search --name "$1" >/dev/null 2>&1; }
count_images() { find "$library/images" -name 'image*' 2>/dev/null | wc -l; }
images_at_least() { [ "$(count_images)" -ge "$1" ]; }
changed_since() { [ "$(md5sum <"$1")" != "$2" ]; }
# Keys reach a dialog only once it has the focus: typed earlier, the first ones go elsewhere.
focused_on() {
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
  xdotool search --name "$1" 2>/dev/null | grep -qx "$focus"
}
# The file chooser takes a typed path. A key lost all the same (a loaded machine) leaves the chooser's box saying
# the file was not found: it is closed and the path typed once more.
add_picture() {
  local before attempt
  before=$(count_images)
  click_on 1091 # New Picture…
  wait_for 20 window_named "New Picture" || return 1
  for attempt in 1 2; do
    wait_for 20 focused_on "New Picture" || return 1
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    wait_for 10 images_at_least $((before + 1)) && return 0
    echo "the file chooser did not take \"$1\" (attempt $attempt)" >&2
    xdotool key Return
  done
  return 1
}
choose_colour() {
  click_on "$1"
  wait_for 20 window_named "Select Color" || return 1
  wait_for 20 focused_on "Select Color" || return 1
  xdotool key alt+h ctrl+a
  xdotool type --delay 20 "$2"
  xdotool key Return
  wait_for 20 not window_named "Select Color"
}
press_done() {
  click_on 1048 # Done
  wait_for_exit "$tool_pid" 20
}
share_of() {
  local rule
  case $2 in
    green) rule='(g>2*r+0.1 && g>2*b+0.1)?1:0' ;;
    magenta) rule='(r>2*g+0.1 && b>2*g+0.1)?1:0' ;;
  esac
  convert "$1" ${3:+-crop "$3" +repage} -fx "$rule" -format '%[fx:mean]' info: 2>/dev/null
}
