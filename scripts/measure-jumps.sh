#!/usr/bin/env bash
# How long Page Down and Page Up take, from the key to the new effect's first
# picture in the window, and what the snapshots behind them cost.
#   scripts/measure-jumps.sh [BINARY] [ROUNDS]
# BINARY defaults to build/release/meridovante, ROUNDS to 5. Each round
# starts the window on a virtual X display (Xvfb, sound to a PulseAudio null
# sink), waits until the look-ahead has passed every effect, then walks with
# Page Down from the first effect to the last and with Page Up back to the
# first, playing (not paused). The times are the program's own (--stats:
# from the key event's time stamp to the present of the first picture); the
# script prints each target's worst, the worst of all and the median. Then
# the memory: the proportional set size of every process of one run (the
# viewer first, then the PC and the snapshots; the look-ahead has ended by
# then), once all are there.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages xvfb xdotool pulseaudio python3 || { echo "could not install xvfb xdotool pulseaudio python3"; exit 1; }
[ -n "${1:-}" ] || [ -x build/release/meridovante ] || scripts/setup.sh release >/dev/null
binary=$(realpath "${1:-build/release/meridovante}")
rounds=${2:-5}
out=build/measure-jumps
mkdir -p "$out"
source scripts/desktop.sh
start_desktop "$out" || exit 1
export SDL_AUDIODRIVER=pulseaudio

: >"$out/jumps.txt"
for round in $(seq "$rounds"); do
    "$binary" --window --time 12:00:00.00 --stats >/dev/null 2>"$out/round-$round.txt" &
    demo=$!
    window=$(find_window "^Meridovante$") || { echo "the window did not appear"; exit 1; }
    sleep 4  # the look-ahead passes the last effect's start in about two seconds
    if [ "$round" -eq 1 ]; then
        echo "memory of one run, its processes' proportional set sizes (KiB):"
        # The viewer and everything below it (the PC, the look-ahead, the snapshots).
        tree=("$demo")
        for ((i = 0; i < ${#tree[@]}; i++)); do tree+=($(pgrep -P "${tree[$i]}")); done
        for pid in "${tree[@]}"; do
            awk -v p="$pid" '/^Pss:/ { printf "  %s: %d\n", p, $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null
        done | tee "$out/memory.txt"
        awk '{ s += $2 } END { printf "  all %d processes: %.1f MiB\n", NR, s / 1024 }' "$out/memory.txt"
    fi
    for k in Next Next Next Next Next Next Prior Prior Prior Prior Prior Prior Prior; do
        xdotool key --window "$window" "$k"
        sleep 0.6
    done
    xdotool key --window "$window" Escape
    wait "$demo"
    grep "stats: jump" "$out/round-$round.txt" >>"$out/jumps.txt"
    grep "stats: a snapshot" "$out/round-$round.txt" | sed "s/^meridovante: stats:/  round $round:/"
done
python3 - "$out/jumps.txt" <<'PY'
import re, statistics, sys
times = {}
for line in open(sys.argv[1]):
    m = re.search(r"jump to frame (\d+) \((\S+)\): ([\d.]+) ms", line)
    if m:
        times.setdefault((int(m.group(1)), m.group(2)), []).append(float(m.group(3)))
every = [t for ts in times.values() for t in ts]
print(f"{len(every)} jumps, from the key to the new effect's first picture (ms):")
for (frame, name), ts in sorted(times.items()):
    print(f"  to {name:13} (frame {frame:4}): worst {max(ts):5.1f}, median {statistics.median(ts):5.1f} of {len(ts)}")
print(f"  worst of all {max(every):.1f}, median {statistics.median(every):.1f}")
PY
