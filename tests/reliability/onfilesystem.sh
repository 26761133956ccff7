#!/usr/bin/env bash
# Runs a test binary with its temporary directories (TMPDIR) on another
# file system than the default one:
#   onfilesystem.sh tmpfs BINARY ARGS...   a directory in /dev/shm
#   onfilesystem.sh ntfs BINARY ARGS...    NTFS through ntfs-3g (FUSE) on an
#                                          image file, which takes chmod and
#                                          keeps nothing of it
# Exit code 77 (ctest: skipped), with the reason, where it cannot be made.
set -uo pipefail
kind=$1
shift
work=$(mktemp -d)
cleanup() {
  [ -n "${mounted:-}" ] && { fusermount -u "$work/mnt" 2>/dev/null || umount "$work/mnt"; }
  rm -rf "$work"
}
trap cleanup EXIT
case $kind in
  tmpfs)
    [ -d /dev/shm ] || { echo "Skipped: no /dev/shm"; exit 77; }
    export TMPDIR=$(mktemp -d /dev/shm/krvfs.XXXXXX)
    trap 'rm -rf "$TMPDIR"; cleanup' EXIT ;;
  ntfs)
    for command in mkntfs ntfs-3g; do
      command -v $command > /dev/null || { echo "Skipped: $command is not installed"; exit 77; }
    done
    [ -e /dev/fuse ] || { echo "Skipped: no /dev/fuse, so no FUSE file system"; exit 77; }
    truncate -s 256M "$work/ntfs.img"
    mkntfs -F -Q -q "$work/ntfs.img" > /dev/null 2>&1 || { echo "Skipped: mkntfs failed"; exit 77; }
    mkdir "$work/mnt"
    ntfs-3g "$work/ntfs.img" "$work/mnt" 2> "$work/why" || { echo "Skipped: ntfs-3g could not mount: $(cat "$work/why")"; exit 77; }
    mounted=yes
    export TMPDIR="$work/mnt" ;;
  *) echo "onfilesystem.sh: no file system kind '$kind'" >&2; exit 2 ;;
esac
"$@"
