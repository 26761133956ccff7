#!/usr/bin/env bash
# Links a DOS .COM program from its objects with GNU ld and the .COM layout
# of com.ld (unused sections collected), and prints the image's size and
# its stack's room; ld fails when the image outgrows its segment. Usage:
#   link-com.sh OUTPUT.COM ROUTE OBJECT ...     (ROUTE: 386 or 8086)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
output=$1 route=$2
shift 2
label=""
if [ "$route" = 8086 ]; then label=" (8086)"; fi
elf="$output.elf"
ld -m elf_i386 --no-warn-rwx-segments -T "$here/com.ld" --gc-sections -Map "$elf.map" -o "$elf" "$@"
objcopy -O binary "$elf" "$output"
memory_end=$((16#$(nm "$elf" | awk '$3 == "memoryEnd" {print $1}')))
echo "$(basename "$output"): $(stat -c %s "$output") bytes, $((0xFFFE - memory_end)) bytes left for the stack$label"
