# Sourced by the Wine harness scripts: the environment every Windows program of the tests runs in.
# ZT_WINE_DIR holds the prefix, the X display in use and the helper processes' ids.
: "${ZT_WINE_DIR:?ZT_WINE_DIR names the harness folder (for example build/windows/wine)}"
export WINEPREFIX="$ZT_WINE_DIR/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine maps file names through the Unix locale's character set: without a UTF-8 locale (a bare machine or CI
# sets none) a photo under a folder with non-ASCII letters cannot be opened.
export LC_ALL=C.UTF-8
if [ -z "${DISPLAY:-}" ] && [ -f "$ZT_WINE_DIR/display" ]; then
  DISPLAY=$(cat "$ZT_WINE_DIR/display")
  export DISPLAY
fi

# The Windows form of a Unix path, through Wine's Z: drive.
zt_winpath() {
  local p
  p=$(realpath -m "$1")
  printf 'Z:%s' "${p//\//\\}"
}

# zt_key_until_closed <wintool.exe> <window handle> <key>: presses the key for that window until the window is gone
# (about 10 s at most; fails when it is still there). A window can exist before it takes keys, so one press may be
# lost. Without a window manager the keyboard goes to the window under the pointer: the pointer goes over the window
# for each press and straight back. Tests that use it hold the CTest resource "input" (ZT_INPUT_LOCK).
zt_key_until_closed() {
  local wintool=$1 window=$2 key=$3 left top right bottom X Y attempt poll
  eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    read -r left top right bottom < <(wine "$wintool" rect "$window" 2>/dev/null | tr -d '\r') || return 0
    xdotool mousemove $(((left + right) / 2)) $((top + (bottom - top) / 4)) key "$key" mousemove "$X" "$Y"
    for poll in 1 2 3 4 5; do
      wine "$wintool" rect "$window" >/dev/null 2>&1 || return 0
      sleep 0.2
    done
  done
  return 1
}
