#!/usr/bin/env bash
# Measures the DOS build in DOSBox for docs/performance.md: for each adapter
# and each DOSBox cycles setting (fixed, dynamic core), the 50 Hz timer ticks
# each effect takes over its frames, from a whole show of the measuring build
# (FRAMELOG.COM: MERIDOV.COM that also writes "FRAME TICK" for every frame),
# and the least cycles at which no effect is slower than at the reference
# setting (the last and highest), with a tolerance of one tick for where the
# 50 Hz and frame phases fall. Also the stack depth the runs reached.
#
#   scripts/measure-dos.sh [CYCLES...]   (default 6000 ... 40000, reference 150000)
# JOBS (default 6) DOSBox runs go at once; each is a whole show in real time
# (about 82 s on VGA, 95 s on CGA, 108 s on DOSBox's EGA, longer when frames
# are late).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages g++-multilib zip dosbox
cmake --preset dos >/dev/null
cmake --build --preset dos -j4 >/dev/null

cycles=("$@")
((${#cycles[@]})) || cycles=(6000 8000 10000 12000 15000 20000 25000 30000 40000 150000)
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

# Effects in the order the show runs them, with their frames.
effects="group-logo:718 dots:1281 plasma:200 picture:352 wobble:248 rotozoom:165 checkerboard:2725"
reference=${cycles[-1]}
for adapter in vga ega cga; do
    echo
    echo "### $adapter"
    echo
    header="| effect | frames |"
    rule="|---|---|"
    for c in "${cycles[@]}"; do header+=" $c |"; rule+="---|"; done
    echo "$header least |"
    echo "$rule---|"
    overall=0
    first=1
    for e in $effects; do
        name=${e%%:*} frames=${e##*:}
        last=$((first + frames - 1))
        row="| $name | $frames |"
        declare -A ticks=()
        for c in "${cycles[@]}"; do
            log="$work/$adapter-$c/FRAMES.LOG"
            ticks[$c]=$(tr -d '\r' <"$log" 2>/dev/null |
                awk -v a=$((first - 1)) -v z=$last '$1==a{s=$2} $1==z{e=$2} END{if (e=="") print "-"; else print e-s}')
            row+=" ${ticks[$c]} |"
        done
        least="-"
        for c in "${cycles[@]}"; do
            t=${ticks[$c]} r=${ticks[$reference]}
            if [ "$t" != "-" ] && [ "$r" != "-" ] && [ "$t" -le $((r + 1)) ]; then least=$c; break; fi
        done
        [ "$least" != "-" ] && [ "$least" -gt "$overall" ] && overall=$least
        echo "$row $least |"
        first=$((last + 1))
        unset ticks
    done
    echo
    echo "least cycles on $adapter with no effect slower than at $reference: $overall"
    for c in "${cycles[@]}"; do
        grep -h '^#' "$work/$adapter-$c/FRAMES.LOG" 2>/dev/null | tr -d '\r' | sed "s/^/$c: /"
    done
done
