#!/usr/bin/env bash
# Runs the submission service on a free loopback port with the sendmail stand-in, then the Windows test program
# against it; afterwards every archive the service stored must have gone out as exactly one mail.
set -uo pipefail
service=$1 program=$2 work=$3
# shellcheck source=../../wine/gui-test.sh
source "$(dirname "$0")/../../wine/gui-test.sh"
fresh_folder "$work"
start_submission_service "$service" "$work" || { echo "FAIL: the service did not start"; exit 1; }
trap 'kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null' EXIT

ZT_SERVICE_PORT=$service_port ZT_TEST_SERVICE_STORE=$(zt_winpath "$work/store") "$run" "$program" --gtest_brief=1
status=$?

stored=$(find "$work/store" -name '*.pfa' | wc -l)
mailed=$(find "$work/mails" -name '*.eml' | wc -l)
echo "service: $stored stored, $mailed mailed"
sed 's/^/  service: /' "$work/service.log"
if [ "$stored" -ne 2 ] || [ "$mailed" -ne 2 ]; then
  echo "FAIL: wanted 2 archives stored and 2 mails"; status=1
fi
exit $status
