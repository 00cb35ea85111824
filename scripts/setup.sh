#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks and builds the given presets.
#   scripts/setup.sh [preset...]     (default: release)
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
install_packages build-essential cmake pkg-config libsdl2-dev libadplug-dev libpng-dev libncurses-dev \
    libgtest-dev libgmock-dev libbenchmark-dev libunicorn-dev ffmpeg clang libclang-rt-14-dev
# The DOS build (the dos preset): -m16 needs the 32-bit headers; its archive, zip.
install_packages g++-multilib zip

presets=("$@")
((${#presets[@]})) || presets=(release)
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$(nproc)"
done
