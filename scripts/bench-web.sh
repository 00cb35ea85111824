#!/usr/bin/env bash
# The web page's figures of docs/performance.md: the bytes it transfers, its
# start-up in headless Chromium, and the whole show on the page beside the
# native window and native DOSBox, the three side by side in one run, each
# with its CPU share.
#   scripts/bench-web.sh [RUNS]      (start-up runs per backend, default 5)
#   CYCLES_SWEEP="30000 45000 60000 80000" scripts/bench-web.sh
#                                    the whole show on the page once more at
#                                    each DOSBox cycle count
#   DOSBOX_CYCLES=N                  native DOSBox's cycles (default: scripts/run-dos.sh's)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/desktop.sh
source tests/dos/dosbox.sh
install_packages chromium python3 xvfb pulseaudio dosbox time
scripts/build-web.sh
[ -x build/release/meridovante ] || scripts/setup.sh release

work=build/bench-web
rm -rf "$work" && mkdir -p "$work/c"
start_desktop "$work"
export SDL_AUDIODRIVER=pulseaudio

# Native DOSBox plays the DOS build's whole show in a window, with sound.
dosbox_stage "$work/c" build/dos/MERIDOV.COM
{
    dosbox_settings vga "$DOSBOX_CYCLES"
    printf '[autoexec]\nmount c "%s"\nc:\nMERIDOV /T 12:00:00.00\nexit\n' "$PWD/$work/c"
} >"$work/dosbox.conf"

MERIDOVANTE_WEB=$PWD/build/web MERIDOVANTE_NATIVE=$PWD/build/release/meridovante DOSBOX_CONF=$PWD/$work/dosbox.conf \
    node web/test/bench.mjs "${1:-5}"
