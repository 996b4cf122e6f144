#!/usr/bin/env bash
# Pictures of every common kind through the configuration tool's real open-file dialog, with real input: a phone
# photograph stored on its side with its EXIF orientation, named .jpeg and picked from the dialog's list, stands
# upright in the cropper and in its texture; a PNG with transparent parts, a BMP, a GIF of two frames and a TIFF each
# become a picture whose texture shows their cells; a PNG too large to be decoded whole is refused with a message.
# The pictures are six coloured cells (A B C over D E F) made with ImageMagick.
# The installed library is put back as it was installed when the test ends.
#   pictureFiles.sh <Zintaro.scr> <wintool.exe> <native build> <work folder>
set -uo pipefail
scr=$1 wintool=$2 native=$3 work=$4
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"
mkdir -p "$work/phone" "$work/pictures"
fresh() { "$here/scripts/install-prefix" "$WINEPREFIX" "$(dirname "$scr")" "$native" >/dev/null; }
trap fresh EXIT
caption="Zintaro (www.orbenta.example)"
# The user's own library, empty: a folder that exists is the user's library, and the tool starts without frames.
library=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta\pictureFrames" 2>/dev/null)
key='HKCU\Software\Orbenta\Zintaro'

# ---- the pictures ----
colours=(230,30,30 30,200,30 30,30,230 240,240,40 230,40,230 40,230,230)
cells() { # <cell size> <out> [colour of E] [colour of F]: the six cells, E and F as given
  local s=$1 out=$2 i draw=() fill
  for i in 0 1 2 3 4 5; do
    fill="rgb(${colours[i]})"
    [ "$i" = 4 ] && fill=${3:-$fill}
    [ "$i" = 5 ] && fill=${4:-$fill}
    local x=$(((i % 3) * s)) y=$(((i / 3) * s))
    draw+=(-fill "$fill" -draw "rectangle $x,$y $((x + s - 1)),$((y + s - 1))")
  done
  convert -size $((3 * s))x$((2 * s)) xc:none "${draw[@]}" "$out"
}
# A phone's photograph: the upright cells turned a quarter anticlockwise, with an EXIF block saying "turn a
# quarter clockwise to view" (orientation 6) right after the start of image.
cells 128 "$work/upright.png"
convert "$work/upright.png" -rotate -90 -quality 95 "$work/stored.jpg"
{
  head -c 2 "$work/stored.jpg"
  printf '\xff\xe1\x00\x22Exif\x00\x00II*\x00\x08\x00\x00\x00\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$work/stored.jpg"
} >"$work/phone/portrait.jpeg"
# Sorted before the photograph: listed only if the dialog showed files that are not pictures.
echo "not a picture" >"$work/phone/a-note.txt"
# E half transparent, F transparent: on white they become these.
cells 32 "$work/pictures/cells.png" "rgba(230,40,230,0.5)" "rgba(40,230,230,0)"
on_white=(230,30,30 30,200,30 30,30,230 240,240,40 242,148,242 255,255,255)
cells 32 "$work/opaque.png"
convert "$work/opaque.png" "$work/pictures/cells.bmp"
convert "$work/opaque.png" -compress lzw "$work/pictures/cells.tif"
convert "$work/opaque.png" \( -clone 0 -fill black -colorize 100 \) -set delay 50 "$work/pictures/cells.gif"
convert -size 8000x6000 xc:white "$work/pictures/huge.png"

# ---- reading pixels ----
pixel() { convert "$1" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" -crop "1x1+$2+$3" info: 2>/dev/null; }
near() { # <rgb> <rgb>: each channel within 40
  local a b
  IFS=, read -ra a <<<"$1"
  IFS=, read -ra b <<<"$2"
  for c in 0 1 2; do [ $((a[c] - b[c])) -le 40 ] && [ $((b[c] - a[c])) -le 40 ] || return 1; done
}
# shows_cells <image> <left> <top> <colours...>: the default crop of the 3 x 2 cells (a square four fifths of the
# picture's width, centred) fills the 256-pixel image from (left, top): the cells' centres land at these points.
shows_cells() {
  local image=$1 left=$2 top=$3 i x y got ok=0
  shift 3
  local want=("$@") xs=(24 128 232) ys=(76 182)
  for i in 0 1 2 3 4 5; do
    x=$((left + xs[i % 3])) y=$((top + ys[i / 3]))
    got=$(pixel "$image" "$x" "$y")
    if ! near "$got" "${want[i]}"; then
      echo "  $(basename "$image") at ($x, $y): $got, wanted ${want[i]}"
      ok=1
    fi
  done
  return $ok
}

# ---- the tool ----
mkdir -p "$library"
rm -f "$library/instances.cfg" "$library/textures.cfg" "$library"/tex[0-9]* "$library/instance"
rm -rf "$library/images"
"$run" reg delete "$key" /f >/dev/null 2>&1
"$run" reg add "$key" /v pictureDirectory /t REG_SZ /d "$(zt_winpath "$work/phone")" /f >/dev/null 2>&1
"$run" --log "$work/tool.log" "$scr" >/dev/null 2>&1 &
pid=$!
dialog=$("$run" "$wintool" find "$caption" 60 | tr -d '\r')
check "dialog opens" test -n "$dialog"

centre_of() { # <handle> [item]: sets x, y
  local l t r b answer
  answer=$("$run" "$wintool" rect "$@" 2>/dev/null | tr -d '\r') || return 1
  read -r l t r b <<<"$answer"
  x=$(((l + r) / 2)) y=$(((t + b) / 2))
}
text_of() { "$run" "$wintool" state "$dialog" "$1" | tr -d '\r' | cut -d' ' -f4-; }
shows() { # <id> <text>: waits until the item shows the text
  local i
  for i in $(seq 50); do [ "$(text_of "$1")" = "$2" ] && return 0; sleep 0.1; done
  echo "  item $1 shows '$(text_of "$1")', wanted '$2'"
  return 1
}
open_dialog() { # sets open to the open-file dialog's handle
  centre_of "$dialog" 1091 && xdotool mousemove "$x" "$y" click 1
  open=$("$run" "$wintool" find "Open" 20 | tr -d '\r')
}
name_field() { centre_of "$open" 1148 || centre_of "$open" 1152; }
appears() { # <file> [seconds]
  local i
  for i in $(seq $((${2:-5} * 10))); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# ---- the phone's photograph, picked from the dialog's list ----
open_dialog
check "open-file dialog" test -n "$open"
read -r _ l t _ _ <<<"$("$run" "$wintool" children "$open" SysListView32 | tr -d '\r' | head -1)"
xdotool mousemove $((l + 40)) $((t + 10)) click 1
chosen=
for _ in $(seq 30); do
  name_field && chosen=$("$run" "$wintool" item "$open" 1148 2>/dev/null | tr -d '\r')
  [ "$chosen" = portrait.jpeg ] && break
  sleep 0.1
done
check "the .jpeg photograph is the first file listed ('$chosen')" test "$chosen" = portrait.jpeg
centre_of "$open" 1 && xdotool mousemove "$x" "$y" click 1
check "a picture" shows 1116 "1 of 1"
check "the library keeps the photograph's bytes" cmp -s "$work/phone/portrait.jpeg" "$library/images/image000.jpg"
check "its texture" appears "$library/tex0000"
check "the texture stands upright" shows_cells "$library/tex0000" 0 0 "${colours[@]}"
read -r _ cx cy _ _ <<<"$("$run" "$wintool" children "$dialog" "Orbenta ImageCropper Class" | tr -d '\r')"
sleep 0.5
import -window root "$work/upright-cropper.png"
# The cropper shows the whole photograph letterboxed: 256 x 171 from row 43, each cell 85 pixels.
cropper_cells() {
  local i want=("$@") got ok=0
  for i in 0 1 2 3 4 5; do
    got=$(pixel "$work/upright-cropper.png" $((cx + 42 + 85 * (i % 3))) $((cy + 85 + 85 * (i / 3))))
    near "$got" "${want[i]}" || { echo "  cropper cell $i: $got, wanted ${want[i]}"; ok=1; }
  done
  return $ok
}
check "the cropper shows the photograph upright" cropper_cells "${colours[@]}"

# ---- the other kinds, named in the dialog ----
n=0
for file in cells.png cells.bmp cells.gif cells.tif; do
  n=$((n + 1))
  want=("${colours[@]}")
  [ "$file" = cells.png ] && want=("${on_white[@]}")
  open_dialog
  name_field && xdotool mousemove "$x" "$y" click 1
  xdotool type --delay 10 "$(zt_winpath "$work/pictures/$file")"
  xdotool key Return
  check "$file is a picture" shows 1116 "$((n + 1)) of $((n + 1))"
  check "$file: its texture" appears "$library/tex000$n"
  check "$file: the texture shows its cells" shows_cells "$library/tex000$n" 0 0 "${want[@]}"
  check "$file: the library keeps a JPEG of it" \
    test "$(identify -format '%m %wx%h' "$library/images/image00$n.jpg" 2>/dev/null)" = "JPEG 96x64"
done

# ---- too large to be decoded whole ----
open_dialog
name_field && xdotool mousemove "$x" "$y" click 1
xdotool type --delay 10 "$(zt_winpath "$work/pictures/huge.png")"
xdotool key Return
box=$("$run" "$wintool" find "Ooops" 20 | tr -d '\r')
check "a message box" test -n "$box"
sleep 0.3
import -window root "$work/too-large.png"
message=$("$run" "$wintool" text "$box" 2>/dev/null | tr -d '\r')
check "it says the limit ($message)" grep -q "8000 x 6000 pixels.*at most 40 million pixels" <<<"$message"
press_until_closed "$box" Return
check "nothing added" shows 1116 "5 of 5"
check "no copy kept" test ! -e "$library/images/image005.jpg"

# "Done" ends the tool.
centre_of "$dialog" 1048 && xdotool mousemove "$x" "$y" click 1
ended=1
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || { ended=0; break; }; sleep 0.1; done
check "Done ends the tool" test "$ended" = 0
finish "pictures in $work"
