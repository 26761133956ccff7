#!/usr/bin/env bash
# The release from a second build of the same source, in another
# directory, at another time and in another time zone, is the first
# build's byte for byte: the archive and the images in it.
#   tworeleases.sh SOURCE-DIR FIRST-BUILD-DIR
set -euo pipefail
source=$1 first=$2
second=$(mktemp -d)
trap 'rm -rf "$second"' EXIT
sleep 1  # another second for every file's time
TZ=Pacific/Kiritimati cmake -S "$source" -B "$second" -DBUILD_TESTING=OFF > "$second/configure.log" 2>&1 ||
  { cat "$second/configure.log"; exit 1; }
TZ=Pacific/Kiritimati cmake --build "$second" --target release > "$second/build.log" 2>&1 ||
  { cat "$second/build.log"; exit 1; }
status=0
for file in KRVUP191.ZIP dos8086/LINEDROP.COM dos8086/UPRESUME.COM; do
  if cmp "$first/$file" "$second/$file"; then
    echo "$file: the same, $(stat -c %s "$first/$file") bytes"
  else
    status=1
  fi
done
exit $status
