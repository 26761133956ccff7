#!/usr/bin/env bash
# Builds the programs optimised and runs the benchmarks: bench/run.sh [MIB ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build-bench" -j "$(nproc)" >/dev/null
python3 "$root/bench/linedrop_bench.py" "$root/build-bench/linedrop" "$@"
