#!/usr/bin/env bash
# The web pages' figures of docs/performance.md, in one run: the bytes the
# player and the js-dos page transfer, their start-up in headless Chromium,
# the CPU of each over 60 s side by side, the player's jumps and its whole
# show (dropped pictures, underruns, picture against sound), and the js-dos
# page's whole show beside the native window and native DOSBox.
#   scripts/bench-web.sh [RUNS]      (start-up runs per page, default 5)
#   CYCLES_SWEEP="30000 45000 60000 80000" scripts/bench-web.sh
#                                    the whole show on the js-dos page once
#                                    more at each DOSBox cycle count
#   DOSBOX_CYCLES=N                  native DOSBox's cycles (default: scripts/run-dos.sh's)
#   CPU_SECONDS, JUMP_ROUNDS, PLAYER_SHOW=0, DOS_SHOW=0: see web/test/bench.mjs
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
