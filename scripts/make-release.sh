#!/usr/bin/env bash
# Packs the release archive as BBS sysops expect it: the two .COM programs,
# the manual, sample configs for two nodes, a receive and a nightly batch,
# and FILE_ID.DIZ, all with 8.3 names and the text files with CR LF line
# ends. The archive is the same byte for byte from every build of one
# source: its entries in a fixed order, each dated by the source (the
# time in SOURCE_DATE_EPOCH, else the last commit's, else that of the
# newest shipped file, as a source archive keeps it), in UTC. The shipped
# texts are the files of dist/.
#   make-release.sh DOS-PROGRAM-FOLDER OUTPUT.ZIP
set -euo pipefail
export TZ=UTC
dist=$(cd "$(dirname "$0")/../dist" && pwd)
programs=$1 output=$2  # programs: the 8086 images, which run on every PC
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$programs/UPRESUME.COM" "$programs/LINEDROP.COM" "$work/"
texts="UPRESUME.DOC SAMPLE.CFG SAMPLE2.CFG RECEIVE.BAT NIGHTLY.BAT"
for text in $texts FILE_ID.DIZ; do
  sed 's/$/\r/' "$dist/$text" > "$work/$text"
done
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$dist" log -1 --format=%ct 2> /dev/null || true)}
if [ -z "$stamp" ]; then stamp=$(stat -c %Y "$dist"/* | sort -n | tail -1); fi
entries="FILE_ID.DIZ UPRESUME.COM LINEDROP.COM $texts"
(cd "$work" && touch -d "@$stamp" $entries)
rm -f "$output"
(cd "$work" && zip -q -X "$output" $entries)
echo "$(basename "$output"): $(stat -c %s "$output") bytes"
