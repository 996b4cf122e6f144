#!/usr/bin/env bash
# Runs the submission service on a free loopback port with the sendmail stand-in, then the Windows test program
# against it; afterwards every archive the service stored must have gone out as exactly one mail.
set -uo pipefail
service=$1 program=$2 work=$3
here=$(cd "$(dirname "$0")/../../.." && pwd)
source "$here/scripts/wine-env.sh"
[ -x "$service" ] || { echo "FAIL: no submission service at $service (build the native tree)"; exit 1; }
rm -rf "$work"
mkdir -p "$work/store" "$work/mails"

export ZT_SENDMAIL_OUT="$work/mails"
"$service" --store "$work/store" --port 0 --port-file "$work/port" --timeout 5 \
  --sendmail "$here/tests/submission-service/sendmail-stand-in -t -i" >"$work/service.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/port" ] || { echo "FAIL: the service did not start"; cat "$work/service.log"; exit 1; }

ZT_SERVICE_PORT=$(cat "$work/port") ZT_TEST_SERVICE_STORE=$(zt_winpath "$work/store") \
  "$here/scripts/wine-run" "$program" --gtest_brief=1
status=$?

stored=$(find "$work/store" -name '*.pfa' | wc -l)
mailed=$(find "$work/mails" -name '*.eml' | wc -l)
echo "service: $stored stored, $mailed mailed"
sed 's/^/  service: /' "$work/service.log"
if [ "$stored" -ne 2 ] || [ "$mailed" -ne 2 ]; then
  echo "FAIL: wanted 2 archives stored and 2 mails"; status=1
fi
exit $status
