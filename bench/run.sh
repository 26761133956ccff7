#!/usr/bin/env bash
# Builds the programs optimised and runs the benchmarks:
#   bench/run.sh              both Linux benchmarks, at their default sizes
#   bench/run.sh linedrop [MIB ...] / bench/run.sh upresume [MIB ...]
#   bench/run.sh dos [MIB ...]  the .COM programs inside DOSBox (needs dosbox)
#   bench/run.sh xt [CASE ...]  the 8086 images on an emulated PC XT (DOSBox-X
#                               under Node: scripts/install-deps.sh)
#   bench/run.sh xtprofile [CASE ...]  where the XT's time goes in each job
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
cc -O2 -o "$build/copy2048" "$root/bench/copy2048.c"
which="${1:-both}"
[ $# -gt 0 ] && shift
if [ "$which" = both ] || [ "$which" = linedrop ]; then
  python3 "$root/bench/linedrop_bench.py" "$build/linedrop" "$@"
fi
if [ "$which" = both ] || [ "$which" = upresume ]; then
  python3 "$root/bench/upresume_bench.py" "$build/upresume" "$build/copy2048" "$@"
fi
if [ "$which" = dos ]; then
  python3 "$root/bench/dos_bench.py" "$build/dos" "$build/dos8086" "$@"
fi
if [ "$which" = xtprofile ]; then
  python3 "$root/bench/xt_bench.py" --profile "$build/dos8086" "$build/dos" "$@"
fi
if [ "$which" = xt ]; then
  python3 "$root/bench/xt_bench.py" "$build/dos8086" "$build/dos" "$@"
fi
