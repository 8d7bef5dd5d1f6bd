#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Harmorel need.
# Only packages that are missing are installed; run as root or with sudo available.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang-format
  qt6-base-dev qt6-wayland libgl-dev libxcb1-dev
  libsdl2-dev libsamplerate0-dev libsndfile1-dev libsox-dev libsox-fmt-all
  libmp3lame-dev libvorbis-dev libogg-dev libmpg123-dev libcairo2-dev libasound2-dev
  hwdata fonts-liberation
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  lame sox vorbis-tools
)
# ./scripts/install-deps.sh fuzz: also clang and its libFuzzer, for scripts/fuzz.sh.
# ./scripts/install-deps.sh bench: also an X server of its own (Xvfb), on which
# scripts/bench.sh starts the program to time its start to the main window.
case "${1:-}" in
  fuzz) packages+=(clang libclang-rt-dev) ;;
  bench) packages+=(xvfb) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
