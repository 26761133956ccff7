#!/usr/bin/env bash
# Builds one 8086 DOS .COM program from the same C++ sources as every other
# build: clang's 16-bit MSP430 target compiles them, msp430to8086.py turns
# its assembly into 8086 assembly, GNU as assembles that with .arch i8086
# (which refuses any instruction an 8086 lacks) and GNU ld links it with
# the .COM layout of platform/dos/com.ld. Usage:
#   build-com8086.sh OUTPUT.COM WORKDIR SOURCE ...
# A .S source is 8086 assembly as it stands. Prints the image's size and
# the stack's room.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
output=$1 work=$2
shift 2
mkdir -p "$work"
objects=()
for source in "$@"; do
  name="$work/$(basename "$source")"
  case "$source" in
    *.S)
      as --32 -I "$here/../dos" -o "$name.o" "$source" ;;
    *.cpp)
      clang++ --target=msp430 -std=c++17 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdinc++ \
        -fno-threadsafe-statics -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections -I "$here" -Wall -Wextra -Werror \
        -S "$source" -o "$name.msp430.s"
      python3 "$here/msp430to8086.py" "$name.msp430.s" "$name.8086.s"
      as --32 -o "$name.o" "$name.8086.s" ;;
    *) echo "build-com8086.sh: $source is neither .cpp nor .S" >&2; exit 1 ;;
  esac
  objects+=("$name.o")
done
elf="$work/$(basename "$output").elf"
ld -m elf_i386 --no-warn-rwx-segments --gc-sections -T "$here/../dos/com.ld" -Map "$elf.map" -o "$elf" "${objects[@]}"
objcopy -O binary "$elf" "$output"
bss_end=$((16#$(nm "$elf" | awk '$3 == "bssEnd" {print $1}')))
echo "$(basename "$output"): $(stat -c %s "$output") bytes, $((0xFFFE - bss_end)) bytes left for the stack (8086)"
