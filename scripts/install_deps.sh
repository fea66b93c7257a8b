#!/usr/bin/env bash
# Installs the Debian packages the build, the asset pack and the tests need, when any is missing.
# Safe to run again: it asks apt only when something is absent.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libbox2d-dev nlohmann-json3-dev libpugixml-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev python3 python3-cairo python3-numpy festival festvox-us-slt-hts sox libsox-fmt-mp3 lame
  fonts-liberation fonts-comfortaa
  python3-fonttools  # the asset pack narrows the digits of the labels' rounded font
  optipng python3-brotli python3-websocket  # the page's pictures and compressed copies, its tests
  libegl1 libegl-mesa0 libgl1-mesa-dri libgles2
  xvfb xauth imagemagick
  lintian appstream desktop-file-utils  # the package checks (ctest -R install_and_package)
  libsdl2-tests  # testsprite2, the frame-budget bench's comparison (run by hand)
  clang libclang-rt-dev  # the fuzz targets (scripts/reliability.sh skips them without clang)
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
