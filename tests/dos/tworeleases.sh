#!/usr/bin/env bash
# Two builds of the release from one source, in two directories, at two
# times and in two time zones, give the same archive and images byte for
# byte.
#   tworeleases.sh SOURCE-DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build() {  # build DIRECTORY TIMEZONE
  TZ=$2 cmake -S "$source" -B "$1" -DBUILD_TESTING=OFF > "$1.log" 2>&1 &&
    TZ=$2 cmake --build "$1" --target release >> "$1.log" 2>&1 || { cat "$1.log"; exit 1; }
}
build "$work/first" UTC
sleep 1  # another second for every file the second build makes
build "$work/second" Pacific/Kiritimati
status=0
for file in KRVUP191.ZIP dos8086/LINEDROP.COM dos8086/UPRESUME.COM; do
  if cmp "$work/first/$file" "$work/second/$file"; then
    echo "$file: the same, $(stat -c %s "$work/first/$file") bytes"
  else
    status=1
  fi
done
exit $status
