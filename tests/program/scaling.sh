#!/usr/bin/env bash
# The configuration tool on scaled displays (96, 144 and 192 DPI, the system's LogPixels in a prefix of its own):
# every bitmap control (the arrows, the colour swatches, the cropper) is as much larger as the display's scaling,
# and the cropper's picture fills its box. Screenshots of each are kept.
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
  click "$dialog" 1048 # Done
  check "$dpi DPI: Done closes it" ended "$pid" 30
done
finish "screenshots in $work"
