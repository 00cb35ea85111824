#!/usr/bin/env bash
# Builds MERIDOV.COM and runs it in DOSBox with sound: in a window where a
# display exists, else without a picture. The dynamic core at fixed cycles
# (DOSBOX_CYCLES, default in tests/dos/dosbox.sh: the least at which no frame
# of the show is late, measured, plus a margin); cycles=max would ramp up
# slowly and lose frames in the first second.
#   scripts/run-dos.sh [cga|ega|vga] [MERIDOV switches...]   (default vga)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages g++-multilib zip dosbox
cmake --preset dos >/dev/null
cmake --build --preset dos -j4 >/dev/null
source tests/dos/dosbox.sh

adapter=vga
case "${1:-}" in
    cga | ega | vga) adapter=$1; shift ;;
    -h | --help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac

folder=build/dos/MERIDOV
conf=$(mktemp --suffix=.conf)
trap 'rm -f "$conf"' EXIT
dosbox_window_conf "$PWD/$folder" "$adapter" "$DOSBOX_CYCLES" "MERIDOV $*" >"$conf"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "run-dos: no display; DOSBox runs without a picture" >&2
    export SDL_VIDEODRIVER=dummy
fi
exec dosbox -conf "$conf" -exit
