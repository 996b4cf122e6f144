# The checks, the polling and the measures of screenshots that every display test shares: the Wine scripts get
# them through tests/wine/gui-test.sh, the Linux module's scripts through tests/linux/display.sh. For bash scripts
# under `set -uo pipefail`; sets the tally to zero.
#
#   pass, fail <message>, check <name> <command...>, check_equal <name> <got> <wanted>, finish [note]
#   wait_for <seconds> <command...>, running <pid>, not <command...>, ended <pid> <seconds>,
#   wait_for_exit <pid> <seconds>
#   shot <file>, mean_of, colours_of, saturation_of, white_of <file> <geometry>, differing <a> <b>, above <a> <b>
# (what each does: tests/wine/gui-test.sh's list)
# shellcheck shell=bash
passed=0 failures=0

pass() { passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
check() {
  local name=$1
  shift
  if "$@"; then pass; else fail "$name"; fi
}
check_equal() { if [ "$2" == "$3" ]; then pass; else fail "$1: got [$2], wanted [$3]"; fi; }
finish() {
  echo "$passed passed, $failures failed${1:+ ($1)}"
  [ "$failures" -eq 0 ] && [ "$passed" -gt 0 ]
}

wait_for() {
  local seconds=$1 i
  shift
  for i in $(seq $((${seconds%.*} * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}
running() { kill -0 "$1" 2>/dev/null; }
not() { ! "$@"; }
ended() { wait_for "$2" not running "$1"; }
wait_for_exit() {
  if ended "$1" "$2"; then
    wait "$1"
  else
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 124
  fi
}

shot() { import -window root "$1" 2>/dev/null; }
mean_of() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null; }
colours_of() { convert "$1" -crop "$2" +repage -format '%k' info: 2>/dev/null; }
saturation_of() {
  convert "$1" -crop "$2" +repage -colorspace HSL -channel G -separate +channel -format '%[fx:mean]' info: 2>/dev/null
}
white_of() {
  convert "$1" -crop "$2" +repage -fx '(r>0.8&&g>0.8&&b>0.8)?1:0' -format '%[fx:mean]' info: 2>/dev/null
}
differing() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
