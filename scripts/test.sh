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
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest -j "$(nproc)" --output-on-failure
