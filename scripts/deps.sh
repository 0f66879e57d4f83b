#!/usr/bin/env bash
# Installs, with apt-get, whichever of the packages the build and the tests need
# is missing. Installs nothing when all are present. pixman, cairo and Magick++
# are linked only by the benchmarks, as the references they are measured against.
set -euo pipefail

packages=(
  cmake ninja-build g++ binutils pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libfreetype-dev libfontconfig-dev
  fonts-liberation fonts-dejavu-core
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-urw-base35
  fonts-noto-mono
  libpng-dev zlib1g-dev
  libpixman-1-dev libcairo2-dev libmagick++-dev
  xvfb xauth
  ghostscript
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
