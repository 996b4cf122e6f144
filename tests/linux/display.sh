# Sourced by the Linux module's tests (with no arguments, so that it sees the test's own): a fresh work folder and
# home, a virtual display of the test's own, and the shared checks, polling and screenshot measures
# (tests/support/display-checks.sh); finish [note] ends a test. The caller
# sets work first, and as_user=1 for a test that runs as root again as the unprivileged user "nobody" (the daemon
# launches no module for root).
# shellcheck shell=bash
if [ "${as_user:-0}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  rm -rf "$work" && mkdir -p "$work" && chown nobody:nogroup "$work"
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups env ZT_WORK_READY=1 "$0" "$@"
fi
[ -n "${ZT_WORK_READY:-}" ] || { rm -rf "$work" && mkdir -p "$work"; }
# shellcheck source=../support/display-checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/display-checks.sh"
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME ZINTARO_DATA XSCREENSAVER_WINDOW

# start_display [WxHxD]: an Xvfb (1024 x 768 unless given) on a free display number, ended when the test ends.
xvfb_pid=
start_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp </dev/null >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  wait_for 10 test -s "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  DISPLAY=":$(tr -d '\n' <"$work/display")"
  export DISPLAY
  trap 'stop_children' EXIT
}
# The processes the test started, by their ids (set in children).
children=()
stop_children() {
  local pid
  for pid in "${children[@]}" $xvfb_pid; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}

# figure_shows <file> [seconds]: polls screenshots until the centre of the screen holds the figure.
centre=320x440+352+164
figure_shows() {
  local i
  for i in $(seq $((${2:-20} * 4))); do
    shot "$1"
    above "$(mean_of "$1" $centre)" 0.04 && return 0
    sleep 0.25
  done
  return 1
}
# gone <pid>: the process has ended (a child of a daemon that ended first may be left unreaped a while).
gone() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null); [ -z "$state" ] || [ "${state#Z}" != "$state" ]; }
