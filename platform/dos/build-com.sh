#!/usr/bin/env bash
# Builds one DOS .COM program from the same sources as the host build, with
# the host g++ in 16-bit mode and GNU ld. Usage:
#   build-com.sh OUTPUT.COM WORKDIR SOURCE ...
# The sources are the program's, the common layer's and the DOS platform's
# (CMakeLists.txt lists them): .S files are assembled, runtime.cpp (the
# compiler's library routines) is built without builtins so that it does
# not call itself. Prints the image's size; fails when it outgrows 64 KiB.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
output=$1 work=$2
shift 2
mkdir -p "$work"
flags=(-std=c++17 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie
       -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics -fno-stack-protector
       -fno-use-cxa-atexit -fcf-protection=none -mno-80387 -ffunction-sections -fdata-sections
       -nostdlib -nostdinc++ -I "$here" -Wall -Wextra -Werror)
objects=()
compile() {
  local source=$1 object
  object="$work/$(basename "$source").o"
  shift
  g++ "${flags[@]}" "$@" -c "$source" -o "$object"
  objects+=("$object")
}
for source in "$@"; do
  case "$source" in
    *.S) g++ -m32 -Wa,-I,"$here" -c "$source" -o "$work/$(basename "$source").o"; objects+=("$work/$(basename "$source").o") ;;
    */runtime.cpp) compile "$source" -fno-builtin -fno-tree-loop-distribute-patterns ;;
    *) compile "$source" ;;
  esac
done
elf="$work/$(basename "$output").elf"
ld -m elf_i386 --no-warn-rwx-segments -T "$here/com.ld" --gc-sections -Map "$elf.map" -o "$elf" "${objects[@]}"
objcopy -O binary "$elf" "$output"
bss_end=$((16#$(nm "$elf" | awk '$3 == "bssEnd" {print $1}')))
echo "$(basename "$output"): $(stat -c %s "$output") bytes, $((0xFFFE - bss_end)) bytes left for the stack"
