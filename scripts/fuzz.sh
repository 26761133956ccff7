#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while, from the
# committed seed corpus (tests/fuzz/corpus/) plus long-line seeds made here.
#   scripts/fuzz.sh [SECONDS-PER-TARGET]   (default 20; CI uses the default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKRV_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
passed=0 failed=0
for target in textread transferentry linedrop rescuerecord; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp "$root/tests/fuzz/corpus/$target/"* "$corpus/"
  options=()
  if [ "$target" = textread ] || [ "$target" = linedrop ]; then
    # Lines longer than the 64 KiB buffer, so the streaming paths are fuzzed too.
    python3 -c "import sys; open(sys.argv[1], 'wb').write(b'\x03DRO' + b'w' * 150000 + b'DROP\r\nkeep\r\n')" "$corpus/longline"
    options+=(-max_len=200000)
  fi
  log="$build/$target.log"
  if "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 "${options[@]}" \
       -artifact_prefix="$build/$target-" "$corpus" > "$log" 2>&1; then
    echo "fuzz $target: $(grep -o 'Done [0-9]* runs' "$log" | tail -1) in ${seconds} s, no fault"
    passed=$((passed + 1))
  else
    echo "fuzz $target: FAILED, see $log and the artifact $build/$target-*"
    tail -20 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
