#!/usr/bin/env bash
# Runs the exit and password tests as Wine reports itself (the NT platform), then as Windows 98 (a per-program
# Wine setting) with the test double of PASSWORD.CPL beside the program and without it.
set -uo pipefail
exe=$1 double=$2 work=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
run="$here/scripts/wine-run"
rm -rf "$work"
mkdir -p "$work/nt" "$work/with" "$work/without"
name=test_password98.exe
cp "$exe" "$work/nt/test_password.exe"
cp "$exe" "$work/with/$name"
cp "$double" "$work/with/PASSWORD.CPL"
cp "$exe" "$work/without/$name"
"$run" reg add "HKCU\\Software\\Wine\\AppDefaults\\$name" /v Version /d win98 /f >/dev/null 2>&1 || exit 1
status=0
for dir in nt with without; do
  program=$name
  [ "$dir" = nt ] && program=test_password.exe
  echo "password: $dir"
  "$run" --cwd "$work/$dir" "$work/$dir/$program" --gtest_brief=1 || status=1
done
"$run" reg delete "HKCU\\Software\\Wine\\AppDefaults\\$name" /f >/dev/null 2>&1
exit $status
