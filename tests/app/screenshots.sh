# Sourced by the screensaver tests: screenshots of the virtual display and the figures read from them.
# shellcheck shell=bash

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
