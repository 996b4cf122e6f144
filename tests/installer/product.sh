# Sourced by the installer and uninstaller tests. Both change what every test of the run shares — the Windows
# directory and the registry of the one prefix — so they run alone (RUN_SERIAL), keep what the product owns there
# before they start and put it back when they end, whatever happened in between.
# Needs: ZT_WINE_DIR and wintool; brings the shared helpers (tests/wine/gui-test.sh) and defines the ones below.
# shellcheck source=../wine/gui-test.sh
source "$(dirname "${BASH_SOURCE[0]}")/../wine/gui-test.sh"
windows="$WINEPREFIX/drive_c/windows"
library="$windows/Orbenta/pictureFrames"
# The user's own library (the user's folder of the maker), which the program makes at its first start.
user_maker=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Orbenta" 2>/dev/null)
user_library="$user_maker/pictureFrames"

# Everything the product and its installer own; the uninstaller's keys plus the screensaver registration.
product_keys=(
  'HKCU\Software\Orbenta'
  'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.pfa'
  'HKCR\Applications\Zintaro.scr'
  'HKCR\pfa_auto_file'
  'HKCR\.pfa'
  'HKCR\MIME\Database\Content Type\application/x-ztr-pfa'
  'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Zintaro'
)
product_files=(Zintaro.scr Uninstaller.exe system.ini Orbenta)
desktop='HKCU\Control Panel\Desktop'

# The programs are 32-bit: look at the registry as they see it.
# Only a query's answer is wanted on the output.
reg_() {
  if [ "$1" = query ]; then
    wine reg "$@" /reg:32 </dev/null 2>/dev/null
  else
    wine reg "$@" /reg:32 </dev/null >/dev/null 2>&1
  fi
}

has_key() { reg_ query "$1" >/dev/null; }

# The product's registry as text, for comparing two moments.
registry_state() {
  local key out="$1"
  : >"$out"
  for key in "${product_keys[@]}"; do
    echo "== $key" >>"$out"
    if has_key "$key"; then
      reg_ export "$key" "$out.key" /y && tr -d '\0\r' <"$out.key" >>"$out"
      rm -f "$out.key"
    fi
  done
  echo "== SCRNSAVE.EXE $(reg_value "$desktop" SCRNSAVE.EXE)" >>"$out"
  echo "== ScreenSaveActive $(reg_value "$desktop" ScreenSaveActive)" >>"$out"
}

# The product's files as text: every path with its checksum.
file_state() {
  (cd "$windows" && find "${product_files[@]}" 2>/dev/null | LC_ALL=C sort | while read -r f; do
     if [ -f "$f" ]; then echo "$f $(md5sum <"$f" | cut -c1-32)"; else echo "$f/"; fi
   done) >"$1"
}

# save_product <folder>: keeps the product's files and keys. clear_product: removes them (a machine that never had
# Zintaro). restore_product <folder>: puts back what save_product kept.
save_product() {
  local dir=$1 i
  rm -rf "$dir" && mkdir -p "$dir/files"
  (cd "$windows" && for f in "${product_files[@]}"; do [ -e "$f" ] && cp -a "$f" "$dir/files/"; done; true)
  if [ -d "$user_maker" ]; then cp -a "$user_maker" "$dir/user"; fi
  for i in "${!product_keys[@]}"; do
    if has_key "${product_keys[$i]}"; then reg_ export "${product_keys[$i]}" "$(zt_winpath "$dir/key$i.reg")" /y; fi
  done
  if reg_ query "$desktop" /v SCRNSAVE.EXE >/dev/null; then reg_value "$desktop" SCRNSAVE.EXE >"$dir/scrnsave"; fi
  if reg_ query "$desktop" /v ScreenSaveActive >/dev/null; then reg_value "$desktop" ScreenSaveActive >"$dir/active"; fi
}

clear_product() {
  local key
  (cd "$windows" && rm -rf Zintaro.scr Uninstaller.exe Orbenta)
  rm -rf "$user_maker"
  for key in "${product_keys[@]}"; do reg_ delete "$key" /f; done
  reg_ delete "$desktop" /v SCRNSAVE.EXE /f
  true
}

restore_product() {
  local dir=$1 i
  clear_product
  (cd "$windows" && rm -f system.ini && cp -a "$dir/files/." .)
  if [ -d "$dir/user" ]; then cp -a "$dir/user" "$user_maker"; fi
  for i in "${!product_keys[@]}"; do
    if [ -f "$dir/key$i.reg" ]; then reg_ import "$(zt_winpath "$dir/key$i.reg")"; fi
  done
  if [ -f "$dir/scrnsave" ]; then reg_ add "$desktop" /v SCRNSAVE.EXE /d "$(cat "$dir/scrnsave")" /f; fi
  if [ -f "$dir/active" ]; then reg_ add "$desktop" /v ScreenSaveActive /d "$(cat "$dir/active")" /f; fi
}

# keep_product_until_exit <work folder>: a fresh work folder, and the product as it is now put back when the
# script ends.
keep_product_until_exit() {
  rm -rf "$1" && mkdir -p "$1"
  save_product "$1/saved"
  trap "restore_product '$1/saved'" EXIT
}

# press <window handle> <key>: the key for that window until it closes.
press() { press_until_closed "$1" "$2" || fail "window $1 did not take the key $2"; }

# check_same <what> <file> <file>
check_same() { if diff -u "$2" "$3" >"$2.diff"; then pass; else fail "$1 changed:"; sed 's/^/    /' "$2.diff"; fi; }
