#!/usr/bin/env bash
# Builds the program alone (build/demo: no tests, tools or benchmarks, and
# only the packages that needs) and plays the demo. Extra arguments go to the
# demo (see --help). It runs in the current folder, so that relative paths
# and the window's F12 screenshots land there; the build's messages go to
# standard error, so that standard output holds only the demo's own text.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
install_packages build-essential cmake pkg-config libsdl2-dev libadplug-dev libpng-dev libncurses-dev
(cd "$root" && cmake --preset demo >/dev/null && cmake --build --preset demo -j"${JOBS:-$(nproc)}") >&2
exec "$root/build/demo/meridovante" "$@"
