#!/usr/bin/env bash
# Checks the sources' layout (clang-format) first; then sets up, builds and
# runs every test, optimised and under the sanitizers; every way a run ends;
# clang-tidy over the machine and the host; the viewer's keys in a window and
# a terminal, the DOS build in DOSBox and Bochs, the web page in Chromium,
# then each fuzz target for 30 seconds.
# Then a packager's plain build with GCC and with clang and its tests, and
# the installed program and its Debian package, played away from the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-format.sh
scripts/setup.sh release asan
ctest --preset release
ctest --preset asan
scripts/attack-endings.sh build/release/meridovante
scripts/check-tidy.sh
scripts/check-player.sh
scripts/check-dos.sh
scripts/test-web.sh
scripts/fuzz.sh 30
scripts/check-builds.sh
scripts/check-install.sh
