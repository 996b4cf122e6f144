# Sourced by the Wine harness scripts: the environment every Windows program of the tests runs in.
# ZT_WINE_DIR holds the prefix, the X display in use and the helper processes' ids.
: "${ZT_WINE_DIR:?ZT_WINE_DIR names the harness folder (for example build/windows/wine)}"
export WINEPREFIX="$ZT_WINE_DIR/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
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
