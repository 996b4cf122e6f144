#!/usr/bin/env bash
# Drives the widget test program with real mouse input and checks what its windows show and whom they tell:
# masked bitmap buttons over the parent's background, their hover and pressed looks, one listener call per click,
# the help line following the mouse, and the image cropper's corner drag leading to a cropped image.
#   widgets.sh <widget_test.exe> <wintool.exe> <native content folder> <work folder>
set -uo pipefail
program=$1 wintool=$2 content=$3 work=$4
# shellcheck source=../../wine/gui-test.sh
source "$(dirname "$0")/../../wine/gui-test.sh"
fresh_folder "$work"
artwork=$content/artwork
photo=$content/pictureFrames/images/image000.jpg
out=$work/events.txt
background='rgb(212,208,200)'

mkfifo "$work/requests"
"$run" "$program" "$(zt_winpath "$photo")" "$(zt_winpath "$work/cropped.ppm")" <"$work/requests" >"$out" \
  2>"$work/stderr.txt" &
exec 3>"$work/requests"
stop_program() {
  echo "0 quit" >&3 2>/dev/null
  exec 3>&-
  wait
}
trap stop_program EXIT
find_window "Zintaro widget test" >/dev/null || { echo "FAIL no test window"; exit 1; }

# ask <request...>: sets answer to the program's answer to one request (not in a subshell: n counts the requests).
n=0
answer=""
ask() {
  n=$((n + 1))
  echo "$n $*" >&3
  local line
  for _ in $(seq 400); do
    if line=$(grep -a -m1 "^$n " "$out"); then
      line=${line%$'\r'}
      answer=${line#"$n "}
      return 0
    fi
    sleep 0.025
  done
  answer="no answer"
  return 1
}

# expect_answer <name> <answer> <request...>: asks until the answer comes (the mouse's messages arrive on their own
# time), at most about five seconds.
expect_answer() {
  local name=$1 want=$2 got
  shift 2
  for _ in $(seq 100); do
    ask "$@"
    got=$answer
    [ "$got" = "$want" ] && { pass; return 0; }
    sleep 0.05
  done
  fail "$name: '$*' answers '$got', wanted '$want'"
  return 1
}

count() { tr -d '\r' <"$out" | grep -c -x "$1"; }

expect_count() {
  local name=$1 line=$2 want=$3 got
  got=$(count "$line")
  if [ "$got" = "$want" ]; then pass; else fail "$name: $got times '$line', wanted $want"; fi
}

# expect_look <name> <button> <image id> <mask id>: the button's pixels are the image through the mask over the
# parent's background, exactly.
expect_look() {
  local name=$1 button=$2 image=$3 mask=$4
  ask dump "$button" "$(zt_winpath "$work/$name.ppm")"
  convert -size 30x30 "xc:$background" "$artwork/bitmap$image.bmp" "$artwork/bitmap$mask.bmp" -composite \
    "$work/$name-expected.ppm"
  local differing
  differing=$(compare -metric AE "$work/$name.ppm" "$work/$name-expected.ppm" null: 2>&1)
  if [ "$differing" = "0" ]; then pass; else fail "$name: $differing pixels differ from bitmap $image on the background"; fi
}

# pixel <file> <x> <y>: "r,g,b" of one pixel.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:; }

mouse() { DISPLAY=$DISPLAY xdotool "$@" >/dev/null; }

centre() { # <widget>: sets x and y to its middle on the screen
  local l t r b
  ask rect "$1"
  read -r l t r b <<<"$answer"
  x=$(((l + r) / 2)) y=$(((t + b) / 2))
}

nowhere=(200 250) # the parent's bare background
mouse mousemove "${nowhere[@]}"

# The arrow button: each look through the mask, following the real mouse.
centre previous
px=$x py=$y
ask rect previous
read -r pl pt _ _ <<<"$answer"
expect_look previousNormal previous 147 146
mouse mousemove "$px" "$py"
expect_answer "mouse over" 2 state previous && expect_look previousHover previous 148 146
mouse mousedown 1
expect_answer "pressed" 3 state previous && expect_look previousPressed previous 149 146
mouse mouseup 1
expect_answer "released" 2 state previous
expect_count "one click" "action previous" 1

mouse mousedown 1
expect_answer "pressed again" 3 state previous
mouse mousemove $((px + 80)) "$py"
expect_answer "dragged off" 4 state previous
mouse mouseup 1
expect_answer "released off the button" 1 state previous
expect_count "no click after releasing off the button" "action previous" 1

mouse mousemove "$px" "$py"
expect_answer "back over" 2 state previous
mouse mousedown 1
mouse mousemove $((px + 80)) "$py"
expect_answer "dragged off again" 4 state previous
mouse mousemove "$px" "$py"
expect_answer "dragged back" 3 state previous
mouse mouseup 1
expect_answer "released after dragging back" 2 state previous
expect_count "a click after dragging back" "action previous" 2

# The transparent corner is in the window but not on the button.
mouse mousemove $((pl + 1)) $((pt + 1))
expect_answer "over the corner" 1 state previous
mouse mousedown 1
mouse mouseup 1
mouse mousemove "$px" "$py"
expect_answer "over the button after the corner" 2 state previous
expect_count "no click on the corner" "action previous" 2

# Drawn over and over in one place, the button still shows the background round it unchanged.
mouse mousemove "${nowhere[@]}"
expect_answer "left alone" 1 state previous && expect_look previousAgain previous 147 146

# A listener added twice is told once.
centre next
nx=$x ny=$y
mouse mousemove "$nx" "$ny"
expect_answer "over next" 2 state next
mouse click 1
expect_answer "next clicked" 2 state next
for _ in $(seq 100); do [ "$(count "action next")" -ge 1 ] && break; sleep 0.05; done
expect_count "one call for a listener added twice" "action next" 1

# The help line follows the mouse from control to control; the parent's background clears it.
expect_answer "help over next" "Move to the next picture frame" help
centre color
cx=$x cy=$y
mouse mousemove "$cx" "$cy"
expect_answer "help over the colour button" "Select the color for a picture frame part" help
mouse mousemove "${nowhere[@]}"
expect_answer "help over the background" "" help
mouse mousemove "$px" "$py"
expect_answer "help over previous" "Move to the previous picture frame" help

# The cropper: the photograph with the square's white outline edged in black.
ask crop
read -r x1 y1 x2 y2 sx sy half <<<"$answer"
ask rect cropper
read -r kl kt _ _ <<<"$answer"
ask dump cropper "$(zt_winpath "$work/cropper.ppm")"
edge=$((sy + 40)) # on the left edge, between two spheres
for probe in "$((sx - half - 1)) 0,0,0" "$((sx - half)) 255,255,255" "$((sx - half + 1)) 0,0,0"; do
  read -r x want <<<"$probe"
  got=$(pixel "$work/cropper.ppm" "$x" "$edge")
  if [ "$got" = "$want" ]; then pass; else fail "outline at ($x, $edge) is $got, wanted $want"; fi
done
spread=$(convert "$work/cropper.ppm" -colorspace Gray -format '%[fx:int(1000*standard_deviation)]' info:)
if [ "$spread" -gt 50 ]; then pass; else fail "the cropper shows no picture (spread $spread)"; fi

# Dragging the bottom-right sphere 40 pixels towards the centre: the corner rule divides the distance by the
# fourth root of two.
shrunk=$(awk -v h="$half" 'BEGIN { d = h - 40; print int(sqrt(2 * d * d / sqrt(2)) + 0.5) }')
crops_before=$(tr -d '\r' <"$out" | grep -c '^cropped ')
# The cursor tells which sphere a drag would take, and stays an arrow away from them.
for probe in "5 5 arrow" "$sx $sy move" "$sx $((sy - half + 10)) ns" "$((sx + half - 3)) $((sy + 2)) we" \
  "$((sx + half)) $((sy - half)) nesw"; do
  read -r x y want <<<"$probe"
  mouse mousemove $((kl + x)) $((kt + y))
  expect_answer "cursor at ($x, $y)" "$want" cursor
done
hx=$((kl + sx + half)) hy=$((kt + sy + half))
mouse mousemove "$hx" "$hy"
expect_answer "cursor on the bottom-right sphere" nwse cursor
mouse mousedown 1
mouse mousemove $((hx - 20)) $((hy - 20))
mouse mousemove $((hx - 40)) $((hy - 40))
mouse mouseup 1
for _ in $(seq 100); do
  ask crop
  read -r x1 y1 x2 y2 sx2 sy2 half2 <<<"$answer"
  [ "$half2" = "$shrunk" ] && break
  sleep 0.05
done
if [ "$sx2 $sy2 $half2" = "$sx $sy $shrunk" ]; then pass; else
  fail "corner drag: square ($sx2, $sy2) half $half2, wanted ($sx, $sy) half $shrunk"
fi

# Within the timer's period the listener receives the chosen square of the photograph.
want="cropped $((x2 - x1 + 1)) $((y2 - y1 + 1)) $x1 $y1 $x2 $y2"
got=""
for _ in $(seq 160); do
  got=$(tr -d '\r' <"$out" | grep '^cropped ' | tail -n +$((crops_before + 1)) | tail -1)
  [ -n "$got" ] && break
  sleep 0.05
done
if [ "$got" = "$want" ]; then pass; else fail "after the drag the listener got '$got', wanted '$want'"; fi
mean() { convert "$@" -resize '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:; }
read -r r1 g1 b1 <<<"$(mean "$work/cropped.ppm")"
read -r r2 g2 b2 <<<"$(mean "$photo" -crop "$((x2 - x1 + 1))x$((y2 - y1 + 1))+$x1+$y1" +repage)"
close() { local d=$(($1 - $2)); [ "${d#-}" -le 3 ]; }
if close "$r1" "$r2" && close "$g1" "$g2" && close "$b1" "$b2"; then pass; else
  fail "the cropped image's mean colour $r1 $g1 $b1 is not the photograph's $r2 $g2 $b2 there"
fi
expect_answer "help over the cropper" "Display of current picture. Use the grey spheres to adjust the cropping" help

# For review: the test window as it stands.
mouse mousemove "$nx" "$ny"
expect_answer "hover for the picture" 2 state next
ask dump window "$(zt_winpath "$work/window.ppm")"
shot "$work/screen.png"
convert "$work/window.ppm" "$work/widgets.png"

# A file that is no JPEG: a message box says so, and no listener hears of a crop.
crops_before=$(tr -d '\r' <"$out" | grep -c '^cropped ')
echo "not a picture" >"$work/broken.jpg"
n=$((n + 1))
echo "$n load $(zt_winpath "$work/broken.jpg")" >&3
if find_window "Can't load image!" 20 >/dev/null; then pass; else fail "no message box for a broken file"; fi
mouse key Return
for _ in $(seq 200); do grep -a -q "^$n loaded" "$out" && break; sleep 0.025; done
expect_answer "reset without a photograph" reset reset
got=$(tr -d '\r' <"$out" | grep -c '^cropped ')
if [ "$got" = "$crops_before" ]; then pass; else fail "a listener heard of a crop without a photograph"; fi

finish "screenshot: $work/screen.png"
