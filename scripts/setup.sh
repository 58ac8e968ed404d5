#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test the project.
# Idempotent: packages already present are skipped without touching apt.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format
  zlib1g-dev libpng-dev libjpeg-dev liblzo2-dev
  libogg-dev libvorbis-dev libtheora-dev libwebm-dev libvpx-dev
  libboost-dev libloki-dev
  libsdl2-dev libopenal-dev libopenal1
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils-bin
  xvfb xauth x11-apps x11-utils xfonts-utils netpbm xdotool openbox gdb
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libfreetype-dev fonts-dejavu-core
  libexpat1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
