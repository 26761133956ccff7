#!/usr/bin/env bash
# Builds the programs and shows their main job on the bundled sample data,
# in a temporary copy so the sample stays as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-demo"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/sample/." "$work/"
cd "$work"

echo "== linedrop FILES.BBS NUKED: a file list before =="
tr -d '\r' < FILES.BBS
"$build/linedrop" FILES.BBS NUKED
echo "== after (exit code $?) =="
tr -d '\r' < FILES.BBS
