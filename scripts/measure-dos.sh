#!/usr/bin/env bash
# Measures the DOS build in DOSBox for docs/performance.md: for each adapter
# and each DOSBox cycles setting (fixed, dynamic core), from a whole show of
# the measuring build (FRAMELOG.COM: MERIDOV.COM that also times every frame,
# dos/measure.h), the 50 Hz timer ticks each effect takes and the longest
# work of one of its frames against the refresh period, and the least cycles
# at which no frame's work outlasts a refresh (no frame is late). Also the
# depth the stacks reached.
#
# Then the CPU of one host core that DOSBox takes to play the whole show on
# VGA, in a window with sound as scripts/run-dos.sh runs it, beside our own
# window's (meridovante --window), both at once under Xvfb with PulseAudio's
# null sink.
#
#   scripts/measure-dos.sh [CYCLES...]   (default 8000 ... 40000)
# JOBS (default 6) DOSBox runs go at once; each is a whole show in real time
# (about 82 s on VGA, 95 s on CGA, 108 s on DOSBox's EGA, longer when frames
# are late). CPU=0 leaves out the CPU part, MEMORY=0 the conventional memory
# the program needs (LOADFIX from LOADFIX_FROM to LOADFIX_TO KB), CYCLES_RUNS=0
# the cycles part.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages g++-multilib zip dosbox xvfb pulseaudio time
cmake --preset dos >/dev/null
cmake --build --preset dos -j4 >/dev/null
source tests/dos/dosbox.sh
source scripts/desktop.sh

cycles=("$@")
((${#cycles[@]})) || cycles=(8000 9000 10000 10500 11000 12000 14000 16000 20000 40000)
jobs=${JOBS:-6}
work=$(mktemp -d)
cleanup() {
    for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
[ -x build/release/meridovante ] || scripts/setup.sh release >/dev/null

measure_cpu() {
    start_desktop "$work" || return 1
    local conf="$work/cpu.conf"
    dosbox_window_conf "$PWD/build/dos/MERIDOV" vga "$DOSBOX_CYCLES" "MERIDOV /T 12:00:00.00" >"$conf"
    echo
    echo "CPU of one core, the whole show on VGA, both at once (Xvfb 1280x1024, PulseAudio null sink):"
    SDL_AUDIODRIVER=pulseaudio \
        /usr/bin/time -f "%U %S %e" -o "$work/dosbox.time" dosbox -conf "$conf" -exit >/dev/null 2>&1 &
    local dosbox=$!
    SDL_AUDIODRIVER=pulseaudio \
        build/release/meridovante --window --time 12:00:00.00 --stats >/dev/null 2>"$work/window.err"
    wait "$dosbox"
    awk -v c="$DOSBOX_CYCLES" '{printf "  DOSBox (dynamic core, fixed %s cycles): %.1f %% (%.1f s CPU in %.1f s)\n", c, 100 * ($1 + $2) / $3, $1 + $2, $3}' "$work/dosbox.time"
    sed -n 's/.* \([0-9.]*\) s CPU (\([0-9.]*\) % of one core).*/  meridovante --window: \2 % (\1 s CPU)/p' "$work/window.err"
}

run_one() {
    local adapter=$1 cycles=$2 folder="$work/$1-$2"
    dosbox_stage "$folder" build/dos/dos/programs/FRAMELOG.COM
    DOSBOX_TIMEOUT=600 dosbox_run "$folder" "$adapter" "$cycles" FRAMELOG /T 12:00:00.00
}
# The free conventional memory MERIDOV.COM needs: the most that LOADFIX can
# take away from what DOSBox leaves free with the program still running its
# first frames (LOADFIX's own status is 0 either way: too little memory shows
# as the program's one line about it), found by halving between LOADFIX_FROM
# (it runs) and LOADFIX_TO (it does not) KB.
measure_memory() {  # SWITCHES...
    local folder="$work/memory" low=${LOADFIX_FROM:-100} high=${LOADFIX_TO:-400} middle free
    dosbox_stage "$folder" build/dos/MERIDOV.COM
    runs_under() {
        dosbox_run "$folder" vga "$DOSBOX_CYCLES" LOADFIX -"$1" MERIDOV /T 12:00:00.00 /F 2 "${@:2}"
        [ -s "$folder/OUT.TXT" ] && ! grep -qE '^(FATAL|MERIDOV)' "$folder/OUT.TXT"
    }
    if ! runs_under "$low" "$@" || runs_under "$high" "$@"; then
        echo "measure-dos: MERIDOV does not run under LOADFIX -$low or does under -$high" >&2
        return 1
    fi
    while ((high - low > 1)); do
        middle=$(((low + high) / 2))
        if runs_under "$middle" "$@"; then low=$middle; else high=$middle; fi
    done
    dosbox_run "$folder" vga "$DOSBOX_CYCLES" MEM
    free=$(tr -d '\r' <"$folder/OUT.TXT" | sed -n 's/^ *\([0-9]*\) Kb free conventional memory.*/\1/p' | head -1)
    echo "Free conventional memory for MERIDOV /T /F 2${*:+ $*}: DOSBox leaves ${free:-?} KB; it runs under" \
        "LOADFIX -$low, not -$high: it needs $((${free:-0} - low)) KB"
}

if [ "${CPU:-1}" != 0 ]; then measure_cpu; fi
if [ "${MEMORY:-1}" != 0 ]; then
    echo
    measure_memory
    measure_memory /O
fi
[ "${CYCLES_RUNS:-1}" != 0 ] || exit 0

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
