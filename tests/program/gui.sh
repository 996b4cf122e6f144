# Sourced by the tests that look at the screen: the harness's environment, a fresh work folder, the tally of
# checks, polling, and screenshots with the figures read from them. The caller sets work first.
# shellcheck shell=bash
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
run="$here/scripts/wine-run"
# shellcheck source=../../scripts/wine-env.sh
source "$here/scripts/wine-env.sh"
rm -rf "$work"
mkdir -p "$work"
failures=0 passed=0

# check <name> <condition...>: counts the condition as passed or failed.
check() {
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failures=$((failures + 1)); fi
}
# wait_for <seconds> <condition...>: polls the condition ten times a second.
wait_for() {
  local i seconds=$1
  shift
  for i in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}
# finish <where the pictures are>: the summary line and the exit status.
finish() {
  echo "$passed passed, $failures failed ($1)"
  [ "$failures" -eq 0 ]
}

# shot <file>: the whole X screen.
shot() { import -window root "$1" 2>/dev/null; }

# region <file> <geometry>: mean brightness (0-1) and number of distinct colours of a part of a picture.
mean_of() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null; }
colours_of() { convert "$1" -crop "$2" +repage -format '%k' info: 2>/dev/null; }
# Mean saturation: a grey or white picture is near 0, the figure's colours are well above.
saturation_of() {
  convert "$1" -crop "$2" +repage -colorspace HSL -channel G -separate +channel -format '%[fx:mean]' info: 2>/dev/null
}
# white_of <file> <geometry>: the share of white pixels (the banner's letters; the figures hold none so bright).
white_of() {
  convert "$1" -crop "$2" +repage -fx '(r>0.8&&g>0.8&&b>0.8)?1:0' -format '%[fx:mean]' info: 2>/dev/null
}
# differing <a> <b>: how many pixels differ by more than a little.
differing() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# above <a> <b>: a > b for decimal numbers.
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
