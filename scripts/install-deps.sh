#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing,
# the npm package of the DOSBox-X tier (pinned in
# tests/dos/dosboxx/package-lock.json), and Debian's kernel and busybox for
# the Linux guest of the power-cut tier, unpacked (not installed) into
# KRVUP_GUEST, /opt/krvup-guest by default.
#   install-deps.sh          everything the tests need
#   install-deps.sh --demo   only what scripts/demo.sh needs
#   install-deps.sh --ci     everything, installed whether or not it is there
#                            (a fresh CI machine has nothing of its own)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
packages=(g++ cmake make libgtest-dev tmux time dosbox zip unzip python3 clang llvm libclang-rt-14-dev qemu-system-x86 mtools dosfstools ntfs-3g cpio e2fsprogs xfsprogs)
demo=no ci=no
if [ "${1:-}" = "--demo" ]; then
  packages=(g++ cmake make tmux dosbox zip python3 clang llvm)
  demo=yes
fi
[ "${1:-}" = "--ci" ] && ci=yes
missing=()
for package in "${packages[@]}"; do
  [ $ci = yes ] || ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" && missing+=("$package")
done
# Node and npm may come from elsewhere than Debian (NodeSource's nodejs holds
# npm): only a missing command makes them missing.
if [ $demo = no ] && ! { command -v node && command -v npm; } > /dev/null 2>&1; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
if [ $demo = no ] && [ ! -f "$root/tests/dos/dosboxx/node_modules/emulators/dist/emulators.js" ]; then
  echo "installing the npm package emulators for the DOSBox-X tier"
  (cd "$root/tests/dos/dosboxx" && npm ci --no-audit --no-fund --loglevel=error)
fi
if [ $demo = no ] && ! ls "${KRVUP_GUEST:-/opt/krvup-guest}"/boot/vmlinuz-* > /dev/null 2>&1; then
  guest=${KRVUP_GUEST:-/opt/krvup-guest}
  echo "unpacking Debian's kernel and busybox into $guest for the power-cut tier"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  kernel=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-/ {print $2; exit}')
  packages=$(mktemp -d)
  if (cd "$packages" && apt-get download "$kernel" busybox-static > /dev/null 2>&1); then
    $sudo mkdir -p "$guest"
    for package in "$packages"/*.deb; do $sudo dpkg-deb -x "$package" "$guest"; done
  else
    echo "no kernel package to be had: the power-cut tier will be skipped"
  fi
  rm -rf "$packages"
fi
