# Sourced by the Wine harness scripts: the environment every Windows program of the tests runs in (the tests' helpers
# for windows, input and checks are in tests/wine/gui-test.sh, which sources this).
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

