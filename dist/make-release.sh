#!/usr/bin/env bash
# Packs the release archive as BBS sysops expect it: the two .COM programs,
# the manual, sample configs for two nodes, a receive and a nightly batch,
# and FILE_ID.DIZ, all with 8.3 names and the text files with CR LF line
# ends.
#   make-release.sh DOS-PROGRAM-FOLDER OUTPUT.ZIP
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
programs=$1 output=$2  # programs: the 8086 images, which run on every PC
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$programs/UPRESUME.COM" "$programs/LINEDROP.COM" "$work/"
texts="UPRESUME.DOC SAMPLE.CFG SAMPLE2.CFG RECEIVE.BAT NIGHTLY.BAT"
for text in $texts FILE_ID.DIZ; do
  sed 's/$/\r/' "$here/$text" > "$work/$text"
done
rm -f "$output"
(cd "$work" && zip -q -X "$output" FILE_ID.DIZ UPRESUME.COM LINEDROP.COM $texts)
echo "$(basename "$output"): $(stat -c %s "$output") bytes"
