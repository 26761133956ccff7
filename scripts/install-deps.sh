#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
#   install-deps.sh          everything the tests need
#   install-deps.sh --demo   only what scripts/demo.sh needs
set -euo pipefail
packages=(g++ cmake make libgtest-dev tmux time dosbox zip unzip python3 clang libclang-rt-14-dev qemu-system-x86 mtools dosfstools)
if [ "${1:-}" = "--demo" ]; then
  packages=(g++ cmake make tmux dosbox zip python3)
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
