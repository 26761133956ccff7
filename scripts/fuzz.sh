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
    # Lines longer than the 64 KiB buffer, so the streaming paths are fuzzed
    # too, and line ends, a Ctrl-Z and the drop text right at its edge
    # (each seed starts with linedrop's drop text "DROP").
    python3 - "$corpus" <<'SEEDS'
import sys
corpus = sys.argv[1]
def seed(name, body):
    open(corpus + '/' + name, 'wb').write(b'\x03DROP' + body)
seed('longline', b'w' * 150000 + b'DROP\r\nkeep\r\n')
edge = 65536
for piece, name in ((b'\r\n', 'crlf'), (b'\r', 'cr'), (b'\n', 'lf'), (b'\x1a', 'ctrlz'), (b'DROP', 'drop')):
    for shift in (-2, -1, 0, 1):
        seed('edge-%s%+d' % (name, shift), b'k' * (edge + shift) + piece + b'kept\r\n')
SEEDS
    options+=(-max_len=200000 -dict="$root/tests/fuzz/text.dict")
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
