#!/usr/bin/env bash
# Compiles C++ for the 8086 as one step of the build: clang's 16-bit
# MSP430 target compiles it (the flags come from CMakeLists.txt, with the
# depfile that names every header it read), msp430to8086.py turns its
# assembly into 8086 assembly, and GNU as assembles that with .arch i8086,
# which refuses any instruction an 8086 lacks. Usage:
#   cc8086.sh OBJECT DEPFILE SOURCE... -- CLANG-FLAG ...
# Several sources are one program's own, written in files of one story
# each, and are compiled as one unit, as though they were one file: each to
# LLVM bitcode, linked, every function but programMain made the unit's own,
# and optimized together. A step called once from another file is then
# compiled where it is called, and a record it is passed by reference is
# reached at its own address, as in one file; compiled apart, a program's
# 8086 code grows by a twentieth.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
object=$1 depfile=$2
shift 2
sources=()
while [ "$1" != -- ]; do
  sources+=("$1")
  shift
done
shift
assembly=$object.msp430.s
if [ ${#sources[@]} -eq 1 ]; then
  clang++ --target=msp430 "$@" -MD -MF "$depfile" -MT "$object" -S "${sources[0]}" -o "$assembly"
else
  bitcodes=() headers=()
  for source in "${sources[@]}"; do
    bitcode=$object.$(basename "$source").bc
    clang++ --target=msp430 "$@" -MD -MF "$bitcode.d" -MT "$object" -emit-llvm -c "$source" -o "$bitcode"
    bitcodes+=("$bitcode")
    # Each depfile's names after "OBJECT:", joined into one rule.
    headers+=($(sed -e '1s/^[^:]*://' -e 's/\\$//' "$bitcode.d"))
  done
  echo "$object: ${headers[*]}" > "$depfile"
  llvm-link "${bitcodes[@]}" -o "$object.bc"
  opt -passes='internalize,default<Os>' -internalize-public-api-list=_Z11programMainv "$object.bc" -o "$object.bc"
  clang++ --target=msp430 -Os -ffunction-sections -fdata-sections -S "$object.bc" -o "$assembly"
fi
python3 "$here/msp430to8086.py" "$assembly" "$object.8086.s"
as --32 -o "$object" "$object.8086.s"
