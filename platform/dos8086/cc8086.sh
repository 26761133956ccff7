#!/usr/bin/env bash
# Compiles one C++ source for the 8086 as one step of the build: clang's
# 16-bit MSP430 target compiles it (the flags come from CMakeLists.txt,
# with the depfile that names every header it read), msp430to8086.py turns
# its assembly into 8086 assembly, and GNU as assembles that with .arch
# i8086, which refuses any instruction an 8086 lacks. Usage:
#   cc8086.sh OBJECT DEPFILE SOURCE CLANG-FLAG ...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
object=$1 depfile=$2 source=$3
shift 3
clang++ --target=msp430 "$@" -MD -MF "$depfile" -MT "$object" -S "$source" -o "$object.msp430.s"
python3 "$here/msp430to8086.py" "$object.msp430.s" "$object.8086.s"
as --32 -o "$object" "$object.8086.s"
