#!/usr/bin/env bash
# Measures the DOS build in DOSBox for docs/performance.md: for each adapter
# and each DOSBox cycles setting (fixed, dynamic core), from a whole show of
# the measuring build (FRAMELOG.COM: MERIDOV.COM that also times every frame,
# dos/measure.h), the 50 Hz timer ticks each effect takes and the longest
# work of one of its frames against the refresh period, and the least cycles
# at which no frame's work outlasts a refresh (no frame is late). Also the
# depth the stacks reached.
#
#   scripts/measure-dos.sh [CYCLES...]   (default 15000 ... 60000)
# JOBS (default 6) DOSBox runs go at once; each is a whole show in real time
# (about 82 s on VGA, 95 s on CGA, 108 s on DOSBox's EGA, longer when frames
# are late).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages g++-multilib zip dosbox
cmake --preset dos >/dev/null
cmake --build --preset dos -j4 >/dev/null
source tests/dos/dosbox.sh

cycles=("$@")
((${#cycles[@]})) || cycles=(15000 20000 25000 30000 35000 40000 50000 60000)
jobs=${JOBS:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
    local adapter=$1 cycles=$2 folder="$work/$1-$2"
    mkdir -p "$folder"
    cp build/dos/dos/programs/FRAMELOG.COM "$folder/"
    cp -r data "$folder/data"
    DOSBOX_TIMEOUT=600 dosbox_run "$folder" "$adapter" "$cycles" FRAMELOG /T 12:00:00.00 /O
}
export -f run_one
export work
for adapter in vga ega cga; do
    for c in "${cycles[@]}"; do echo "$adapter $c"; done
done | xargs -P "$jobs" -L 1 bash -c 'source tests/dos/dosbox.sh; run_one "$0" "$1"'

# Effects in the order the show runs them, with their frames; the refresh
# rates DOSBox shows the 160x100 mode at (tests/dos/dosbox.sh).
effects="group-logo:718 dots:1281 plasma:200 picture:352 wobble:248 rotozoom:165 checkerboard:2725"
declare -A refresh=([vga]=$DOSBOX_VGA_HZ [ega]=$DOSBOX_EGA_HZ [cga]=$DOSBOX_CGA_HZ)
overall=0
for adapter in vga ega cga; do
    echo
    echo "### $adapter (${refresh[$adapter]} Hz)"
    echo
    echo "Per effect and cycles setting: the 50 Hz ticks it took / the longest work of one of its frames, in"
    echo "refreshes (1.00 and more: that frame was late)."
    echo
    header="| effect | frames |" rule="|---|---|"
    for c in "${cycles[@]}"; do header+=" $c |"; rule+="---|"; done
    echo "$header"
    echo "$rule"
    least=0
    for c in "${cycles[@]}"; do
        # Work logged after frame N is the work of frame N+1's iteration.
        tr -d '\r' <"$work/$adapter-$c/FRAMES.LOG" 2>/dev/null | awk -v hz="${refresh[$adapter]}" -v list="$effects" '
            BEGIN { n = split(list, e, " "); first = 1
                    for (i = 1; i <= n; i++) { split(e[i], p, ":"); lo[i] = first; first += p[2]; hi[i] = first - 1 } }
            /^#/ { next }
            { tick[$1] = $2; f = $1 + 1
              for (i = 1; i <= n; i++) if (f >= lo[i] && f <= hi[i] && $3 * hz / 1193182 > w[i]) w[i] = $3 * hz / 1193182 }
            END { late = 0
                  for (i = 1; i <= n; i++) {
                      t = (hi[i] in tick && (lo[i] - 1) in tick) ? tick[hi[i]] - tick[lo[i] - 1] : "-"
                      printf "%s %.2f\n", t, w[i]; if (w[i] >= 1) late = 1 }
                  print late }' >"$work/$adapter-$c.cells"
    done
    i=1
    for e in $effects; do
        row="| ${e%%:*} | ${e##*:} |"
        for c in "${cycles[@]}"; do row+=" $(sed -n "${i}p" "$work/$adapter-$c.cells" | tr ' ' '/') |"; done
        echo "$row"
        i=$((i + 1))
    done
    for c in "${cycles[@]}"; do
        if [ "$(tail -1 "$work/$adapter-$c.cells")" = 0 ]; then least=$c; break; fi
    done
    echo
    echo "least cycles on $adapter with no frame late: $least"
    [ "$least" -gt "$overall" ] && overall=$least
    for c in "${cycles[@]}"; do
        grep -h '^#' "$work/$adapter-$c/FRAMES.LOG" 2>/dev/null | tr -d '\r' | sed "s/^/$c: /"
    done
done
echo
echo "least cycles with no frame late on any adapter: $overall"
