#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh             the normal build, in build/
#   scripts/test.sh --sanitize  with AddressSanitizer and UBSan, in build-sanitize/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build="$root/build" sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize" sanitize=ON
fi
cmake -S "$root" -B "$build" -DKRV_SANITIZE=$sanitize >/dev/null
# The build's own lines only when it fails; the images' sizes always.
if ! cmake --build "$build" -j "$(nproc)" > "$build/build.log" 2>&1; then
  cat "$build/build.log"
  exit 1
fi
grep -E '^[A-Z0-9]+\.(COM|ZIP): ' "$build/build.log" | sort -u || true
cd "$build"
status=0
ctest -j "$(nproc)" --output-on-failure || status=$?
# ctest names a skipped test without its reason; the reasons are in its log.
awk '/^[0-9]+\/[0-9]+ Testing: / { test = $3 }
     /^\[ RUN      \] / { test = $4 }
     /: Skipped$/ { getline why; reasons[why] = reasons[why] "\n    " test }
     /^Skipped: / { why = substr($0, 10); reasons[why] = reasons[why] "\n    " test }
     /^\[ TRIED AGAIN \]/ { again[test] = 1 }
     END { for (why in reasons) printf "Skipped, %s:%s\n", why, reasons[why]
           for (test in again) printf "An emulator job ran twice (the first did not come to its end) in %s\n", test }' \
  Testing/Temporary/LastTest.log
exit $status
