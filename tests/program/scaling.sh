#!/usr/bin/env bash
# The configuration tool on scaled displays (96, 144 and 192 DPI, the system's LogPixels in a prefix of its own):
# every bitmap control (the arrows, the colour swatches, the cropper) is as much larger as the display's scaling,
# the cropper's picture fills its box, and a drag of the crop by real input across the same share of the box
# crops the same part of the photograph at every scaling. Screenshots of each are kept.
set -uo pipefail
scr=$1 wintool=$2 work=$3
# shellcheck source=../wine/gui-test.sh
source "$(dirname "$0")/../wine/gui-test.sh"
fresh_folder "$work"
caption="Zintaro (www.orbenta.example)"
# A display large enough for the dialog at 200 %, and a prefix of its own (a copy of the fixture's), so that the
# scaling stays in it.
raw="$work/display"
exec 3>"$raw"
Xvfb -screen 0 2048x1600x24 -nolisten tcp -displayfd 3 </dev/null >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
wait_for 10 test -s "$raw" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$raw")"
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX="$work/prefix"
trap 'wineserver -k 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
# The user's library, which the first start makes from the starter library whatever the tests before left, with
# the settings of a first start; kept as it is then, to start every scaling from.
library=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta\pictureFrames" 2>/dev/null)
rm -rf "$library"
wine reg delete 'HKCU\Software\Orbenta\Zintaro' /f >/dev/null 2>&1

# difference <picture> <picture>: their RMSE difference, 0 … 1.
difference() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }
# size_of <class> <index>: "width height" of the dialog's index-th child window of that class.
size_of() {
  wintool children "$dialog" "$1" | sed -n "$(($2 + 1))p" | awk '{ print $4 - $2, $5 - $3 }'
}
# scaled <size at 96 DPI> <actual>: within two pixels of the size times the scaling.
scaled() { awk -v want="$(($1 * dpi / 96))" -v got="$2" 'BEGIN { d = got - want; exit !(d >= -2 && d <= 2) }'; }
sizes_scale() { # <name> <class> <index> <width at 96 DPI> <height at 96 DPI>
  local w h ok=false
  read -r w h <<<"$(size_of "$2" "$3")"
  scaled "$4" "${w:-0}" && scaled "$5" "${h:-0}" && ok=true
  check "$dpi DPI: the $1 is ${4}x$5 scaled (it is ${w}x$h)" $ok
}

for dpi in 96 144 192; do
  wineserver -k 2>/dev/null
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w # the scaling is read when the session starts
  if [ -d "$work/library" ]; then rm -rf "$library" && cp -a "$work/library" "$library"; fi
  xdotool mousemove 1000 5
  KELPWIRE_LOG=$(winepath -w "$work/tool-$dpi.log" 2>/dev/null) wine "$scr" >/dev/null 2>&1 &
  pid=$!
  dialog=$(find_window "$caption" 60)
  check "$dpi DPI: the tool opens" [ -n "$dialog" ]
  [ -n "$dialog" ] || continue
  sleep 3 # the preview's first frames and the cropper's picture
  echo "$dpi DPI: the dialog is at $(wintool rect "$dialog")"
  shot "$work/tool-$dpi.png"
  sizes_scale "left arrow" "Orbenta Button Class" 0 30 30
  sizes_scale "right arrow" "Orbenta Button Class" 3 30 30
  sizes_scale "colour swatch" "Orbenta Button Class" 4 30 12
  sizes_scale "cropper" "Orbenta ImageCropper Class" 0 256 256
  # The cropper's picture: no column or row of its box is the dialog's plain grey.
  read -r _ l t r b <<<"$(wintool children "$dialog" "Orbenta ImageCropper Class" | head -n 1)"
  convert "$work/tool-$dpi.png" -crop "$((r - l))x$((b - t))+$l+$t" +repage "$work/cropper-$dpi.png"
  # The dialog's face colour, just left of the cropper, and the share of the cropper's pixels that have it.
  face=$(convert "$work/tool-$dpi.png" -format "%[pixel:p{$((l - 3)),$((t + 10))}]" info: 2>/dev/null)
  grey=$(convert "$work/cropper-$dpi.png" -fuzz 3% -fill black +opaque "$face" -fill white -opaque "$face" \
    -format '%[fx:mean]' info: 2>/dev/null)
  fills=true
  above "${grey:-1}" 0.02 && fills=false
  check "$dpi DPI: the cropper's picture fills its box (plain grey: $grey)" $fills
  [ -d "$work/library" ] || cp -a "$library" "$work/library"
  # A press in the middle of the crop and a move left by a tenth of the box, in steps, as a hand drags.
  md5sum "$library"/tex[0-9]* >"$work/textures-$dpi.md5"
  side=$((r - l))
  xdotool mousemove $((l + side / 2 + 1)) $((t + side / 2))
  sleep 0.3
  xdotool mousemove $((l + side / 2)) $((t + side / 2)) mousedown 1
  sleep 0.3
  for step in 1 2 3 4 5; do xdotool mousemove $((l + side / 2 - side * step / 50)) $((t + side / 2)); sleep 0.2; done
  sleep 0.3
  xdotool mouseup 1
  rewritten() { ! md5sum --quiet -c "$work/textures-$dpi.md5" >/dev/null 2>&1; }
  check "$dpi DPI: the drag rewrites the picture's texture" wait_for 10 rewritten
  # The cropper rebuilds a changed crop on a timer of 2.5 s, which may have ticked during the drag: one more
  # period gives the crop where the drag ended.
  sleep 3
  changed=$(md5sum -c "$work/textures-$dpi.md5" 2>/dev/null | sed -n 's/: FAILED$//p' | head -n 1)
  [ -z "$changed" ] || { convert "$changed" "$work/crop-$dpi.png"; basename "$changed" >"$work/changed-$dpi"; }
  if [ "$dpi" = 96 ]; then
    # A move to a monitor of 200 %: the run-time controls are drawn for it, and the cropper shows the same picture
    # and crop at twice the size (its left half is compared, at a size where the lines' widths do not count: this
    # Wine leaves the template's controls as they were, where the system would scale them too, so that the arrow
    # beside the cropper comes over its right part).
    shot "$work/tool-96-dragged.png"
    convert "$work/tool-96-dragged.png" -crop "$((side / 2))x${side}+$l+$t" +repage -resize '32x64!' \
      "$work/cropper-96-dragged.png"
    wintool dpichanged "$dialog" 192
    dpi=192
    sizes_scale "left arrow after the change to 192 DPI" "Orbenta Button Class" 0 30 30
    sizes_scale "colour swatch after the change to 192 DPI" "Orbenta Button Class" 4 30 12
    sizes_scale "cropper after the change to 192 DPI" "Orbenta ImageCropper Class" 0 256 256
    dpi=96
    sleep 0.5
    shot "$work/tool-96-moved-to-192.png"
    read -r _ l t r b <<<"$(wintool children "$dialog" "Orbenta ImageCropper Class" | head -n 1)"
    convert "$work/tool-96-moved-to-192.png" -crop "$(((r - l) / 2))x$((b - t))+$l+$t" +repage -resize '32x64!' \
      "$work/cropper-192-moved.png"
    d=$(difference "$work/cropper-96-dragged.png" "$work/cropper-192-moved.png")
    check "after the change the cropper shows the same crop, twice as large (difference ${d:-none})" above 0.06 "${d:-1}"
  fi
  click "$dialog" 1048 # Done
  check "$dpi DPI: Done closes it" ended "$pid" 30
done
# The same share of the box is the same part of the photograph: the crops at 144 and 192 DPI match the one at 96
# closely, much more closely than the crop before the drag does.
convert "$work/library/$(cat "$work/changed-96" 2>/dev/null)" "$work/crop-before.png" 2>/dev/null
moved=$(difference "$work/crop-96.png" "$work/crop-before.png")
echo "the drag changed the crop by ${moved:-?}"
for dpi in 144 192; do
  d=$(difference "$work/crop-96.png" "$work/crop-$dpi.png")
  check "the crop at $dpi DPI is the one at 96 (difference ${d:-none}, the drag's ${moved:-?})" \
    above "$(awk -v m="${moved:-0}" 'BEGIN { print m / 4 }')" "${d:-1}"
done
finish "screenshots in $work"
