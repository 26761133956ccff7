#!/usr/bin/env bash
# Compiles every source above the platform layer as 16-bit freestanding code,
# as the DOS build does: nothing there may lean on libc or the C++ library.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for source in "$root"/common/*.cpp "$root"/linedrop/*.cpp $(ls "$root"/upresume/*.cpp 2>/dev/null); do
  if ! g++ -std=c++17 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie -nostdlib \
       -nostdinc++ -Wall -Wextra -Werror -I "$root/platform/dos" -c "$source" -o "$out/$(basename "$source").o"; then
    echo "not freestanding: $source"
    status=1
  fi
done
[ $status -eq 0 ] && echo "freestanding: all sources compile with -m16 -ffreestanding"
exit $status
