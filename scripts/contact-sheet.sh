#!/usr/bin/env bash
# Makes docs/img/contact-sheet.png: one frame of each effect, as a VGA monitor
# shows it (720x400 scaled to 4:3), from a headless run with a fixed start time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release >/dev/null
source scripts/packages.sh
install_packages imagemagick
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames=(100:"group-logo fade" 470:"overlay reveal" 1200:"dots" 2100:"plasma"
        2300:"picture scroller" 2600:"twin-layer wobble" 2850:"rotozoom" 4000:"typed message")
args=()
for entry in "${frames[@]}"; do args+=(--screenshot "${entry%%:*}:$work/${entry%%:*}.png"); done
build/release/meridovante --headless --time 12:00:00.00 --screenshot-raw "${args[@]}" >/dev/null

tiles=()
for entry in "${frames[@]}"; do
    n=${entry%%:*}
    convert "$work/$n.png" -filter point -resize '320x240!' "$work/tile-$n.png"
    tiles+=(-label "frame $n: ${entry#*:}" "$work/tile-$n.png")
done
montage "${tiles[@]}" -tile 4x2 -geometry +6+6 -background '#202020' -fill '#d0d0d0' \
    -font DejaVu-Sans -pointsize 13 docs/img/contact-sheet.png
echo "wrote docs/img/contact-sheet.png"
