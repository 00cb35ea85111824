#!/usr/bin/env bash
# Measures the figures of docs/performance.md: whole runs against real time and
# against adplay, the benchmarks of one frame, of the window's picture work and
# of the per-pixel loops, the window under Xvfb (CPU, dropped frames, underruns,
# peak memory, start-up), and where the time of a headless run and of the
# window goes (perf).
#   scripts/bench.sh [RUNS]      (default 5; each figure is the median)
# WINDOW_SECONDS (default 60) is the length of a paced window run, WINDOW_RUNS
# (default 3) how many there are; WINDOW_SECONDS=0 skips the window and its
# profile. PROFILE=0 skips the perf profiles.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
window_seconds=${WINDOW_SECONDS:-60}
window_runs=${WINDOW_RUNS:-3}
profile=${PROFILE:-1}

scripts/setup.sh release >/dev/null
source scripts/packages.sh
install_packages adplay bc python3 xvfb pulseaudio time linux-perf ||
    echo "(could not install everything: the parts that need it are skipped)"

bin=build/release/meridovante
bench=build/release/meridovante_bench
tune=data/morvenda.rad
work=$(mktemp -d)
source scripts/desktop.sh
cleanup() {
    for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Wall seconds of one run of a command.
seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "scale=4; ($end - $start) / 1000000000" | bc
}
repeat() { for _ in $(seq "$runs"); do seconds "$@"; done | median; }
wav_seconds() { python3 -c "import wave,sys; w=wave.open(sys.argv[1]); print(w.getnframes()/w.getframerate())" "$1"; }
# Medians of the *_median_us counters over RUNS processes of one show benchmark.
show_medians() {
    for _ in $(seq "$runs"); do
        "$bench" --benchmark_filter="^$1/" --benchmark_format=json 2>/dev/null
    done | python3 -c '
import json, sys, statistics
text = sys.stdin.read()
decoder, runs, at = json.JSONDecoder(), [], 0
while at < len(text):
    while at < len(text) and text[at].isspace(): at += 1
    if at >= len(text): break
    obj, at = decoder.raw_decode(text, at)
    runs.append(obj["benchmarks"][0])
keys = [k for k in runs[0] if k.endswith("_median_us")]
for k in sorted(keys):
    print("  %-14s %7.1f" % (k[:-10], statistics.median(r[k] for r in runs)))
print("  %-14s %7.1f" % ("slowest frame", statistics.median(r["frame_max_us"] for r in runs)))
'
}
# Shares of a perf profile, grouped by what the time is spent on: of the
# run, or (with a second argument) of that many percent of a core.
split_profile() {
    perf report -i "$1" --no-children --sort comm,dso,sym --stdio -g none 2>/dev/null | python3 -c '
import re, sys
groups = [
    ("the program (src/)", lambda c, d, s: s.startswith("meridovante::")),
    ("sound: Nuked OPL3 making samples", lambda c, d, s: ("adplug" in d and not s.startswith("OPL3_WriteReg"))
        or "AdLib::renderUntil" in s or "AdLib::takeSamples" in s),
    ("sound: register writes into the chip", lambda c, d, s: "adplug" in d),
    ("sound: resampling and the playout buffer (host/)", lambda c, d, s: "Resampler" in s or "PlayoutBuffer" in s
        or "AudioOutput" in s),
    ("sound: the audio device thread (SDL, PulseAudio, kernel)", lambda c, d, s: c.startswith("SDLAudio")),
    ("picture: taking and rendering frames (pc/)", lambda c, d, s: any(k in s for k in ("renderScanout", "renderText",
        "renderGraphics", "::draw", "onRetrace", "describe", "VgaDac::colour", "attributeColour"))),
    ("picture: scaling and presenting (host/, SDL, X11)", lambda c, d, s: "scaleNearest" in s or "joinBands" in s
        or any(k in d for k in ("SDL2", "X11", "xcb", "Xext"))),
    ("ports, interrupts, timers, the clock (pc/)", lambda c, d, s: s.startswith("pc::") or "__udivti3" in s),
    ("the host: hooks, captures, pacing (host/)", lambda c, d, s: s.startswith(("host::", "std::_Function_handler",
        "capture::"))),
    ("memory copies and compares (libc, for all of the above)", lambda c, d, s: "libc" in d and "mem" in s),
    ("kernel: sleeping, waking, system calls, page faults", lambda c, d, s: "kernel" in d),
    ("the rest: loading (ld.so), libc, libstdc++, other threads", lambda c, d, s: True),
]
totals = [0.0] * len(groups)
for line in sys.stdin:
    m = re.match(r"\s*([\d.]+)%\s+(\S+)\s+(\S+)\s+\[[.k]\]\s+(.*)$", line)
    if not m or m.group(2) in ("bash", "perf", "perf-exec", "time"): continue
    pct, comm, dso, sym = float(m.group(1)), m.group(2), m.group(3), m.group(4).strip()
    for i, (name, test) in enumerate(groups):
        if test(comm, dso, sym):
            totals[i] += pct
            break
whole = sum(totals) or 1
scale, unit = (float(sys.argv[1]), "% of a core") if len(sys.argv) > 1 and sys.argv[1] else (100.0, "% of the run")
for (name, _), t in zip(groups, totals):
    if t > 0: print("  %-58s %5.2f %s" % (name, scale * t / whole, unit))
' "${2:-}"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "runs per figure: $runs (median)"
echo

"$bin" --headless --time 12:00:00.00 --summary "$work/summary.txt" >/dev/null
show=$(tail -1 "$work/summary.txt" | sed 's/.* t=\([0-9.]*\).*/\1/')
frames=$(($(wc -l <"$work/summary.txt") - 1))
echo "the show: $frames frames, $show virtual seconds (VGA)"

plain=$(repeat "$bin" --headless --time 12:00:00.00)
echo "whole show headless:      $plain s wall, $(echo "scale=0; $show / $plain" | bc)x real time"

with_wav=$(repeat "$bin" --headless --time 12:00:00.00 --wav "$work/show.wav")
sound=$(wav_seconds "$work/show.wav")
echo "whole show with --wav:    $with_wav s wall, $(echo "scale=1; $show / $with_wav" | bc)x real time, $sound s of sound"

adplay_s=$(repeat adplay --stereo --16bit -e nuked -O disk -d "$work/adplay.wav" -o "$tune")
adplay_sound=$(wav_seconds "$work/adplay.wav")
ours_per=$(echo "scale=6; $with_wav / $sound" | bc)
theirs_per=$(echo "scale=6; $adplay_s / $adplay_sound" | bc)
echo "adplay (nuked, to disk):  $adplay_s s wall for $adplay_sound s of sound"
echo "per second of sound:      ours $(echo "scale=2; $ours_per * 1000" | bc) ms, adplay $(echo "scale=2; $theirs_per * 1000" | bc) ms, ratio $(echo "scale=2; $ours_per / $theirs_per" | bc)"
echo

echo "one frame per effect (VGA, with the whole RGB render), median of the per-run medians, us:"
show_medians WholeShowFrameCost
echo
echo "one frame per effect as the window does it (changed lines rendered and scaled to 1067x800), us:"
show_medians WindowShowFrameCost
echo

echo "per-pixel loops against a plain loop writing the same 8,000 attribute bytes, and the front-ends' pieces:"
"$bench" --benchmark_filter='Plain|Rotozoom|Wobble|Plasma|Render|Scale|Resample' --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
rows = {b["run_name"].split("/")[0]: b["real_time"] for b in json.load(sys.stdin)["benchmarks"]
        if b.get("aggregate_name", "median") == "median"}  # one repetition has no aggregates
plain = rows["PlainAttributeWrites"]
for name, t in rows.items():
    ratio = "  %4.2fx" % (t / plain) if name in ("PlainAttributeWrites", "RotozoomDraw", "WobbleUpdate", "PlasmaUpdate") else ""
    print("  %-22s %7.2f us%s" % (name, t, ratio))
'

if [ "$profile" != 0 ] && command -v perf >/dev/null; then
    echo
    echo "where a headless run's time goes (perf, 20 runs):"
    if perf record -q -F 20000 -g -o "$work/headless.data" -- \
        bash -c "for i in \$(seq 20); do $bin --headless --time 12:00:00.00 >/dev/null; done" >/dev/null 2>&1; then
        split_profile "$work/headless.data"
    else
        echo "  (perf cannot record here)"
    fi
fi

if [ "$window_seconds" = 0 ] || ! command -v Xvfb >/dev/null || ! command -v pulseaudio >/dev/null; then
    echo
    echo "(no window run: WINDOW_SECONDS=0, or Xvfb or pulseaudio missing)"
    exit 0
fi

# A display that does not reset between clients, as a desktop's does, and a
# sound server with a null sink clocked in real time.
start_desktop "$work" || exit 1
export SDL_AUDIODRIVER=pulseaudio

echo
echo "the window under Xvfb (1280x1024) with PulseAudio's null sink:"
loading=$(for _ in $(seq "$runs"); do seconds "$bin" --version; done | median)
first=$(for _ in $(seq "$runs"); do
    "$bin" --window --time 12:00:00.00 --frames 2 --stats 2>&1 >/dev/null |
        sed -n 's/.*first picture on the display \([0-9.]*\) ms.*/\1/p'
done | median)
echo "  start-up: first picture $first ms after the run began; the process's loading before it $(echo "scale=1; $loading * 1000 / 1" | bc) ms (--version)"

frames_paced=$(awk -v s="$window_seconds" 'BEGIN { printf "%d", s * 70.0866 }')
echo "  $window_runs paced runs of $window_seconds s ($frames_paced frames):"
for run in $(seq "$window_runs"); do
    /usr/bin/time -v "$bin" --window --time 12:00:00.00 --frames "$frames_paced" --stats >/dev/null 2>"$work/window.err"
    cpu=$(sed -n 's/.*(\([0-9.]*\) % of one core).*/\1/p' "$work/window.err")
    dropped=$(sed -n 's/.* \([0-9]*\) display frames dropped.*/\1/p' "$work/window.err")
    underruns=$(sed -n 's/.* \([0-9]*\) audio underruns.*/\1/p' "$work/window.err")
    memory=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/window.err")
    echo "    run $run: $cpu % of one core, $dropped frames dropped, $underruns underruns, peak memory $memory KiB"
    echo "$cpu $dropped $underruns $memory" >>"$work/window.runs"
done
sed -n 's/^meridovante: stats: \(.*audio underruns\)/  the last: \1/p' "$work/window.err"
echo "  median CPU $(cut -d' ' -f1 "$work/window.runs" | median) % of one core; at most $(cut -d' ' -f2 "$work/window.runs" | sort -g | tail -1) frames dropped and $(cut -d' ' -f3 "$work/window.runs" | sort -g | tail -1) underruns in a run; peak memory at most $(cut -d' ' -f4 "$work/window.runs" | sort -g | tail -1) KiB"

if [ "$profile" != 0 ] && command -v perf >/dev/null; then
    echo
    echo "where the window's CPU goes (perf over another ${window_seconds} s run; perf itself adds some):"
    if perf record -q -F 1000 -g -o "$work/window.data" -- "$bin" --window --time 12:00:00.00 \
        --frames "$frames_paced" --stats >/dev/null 2>"$work/window-perf.err"; then
        share=$(sed -n 's/.*(\([0-9.]*\) % of one core).*/\1/p' "$work/window-perf.err")
        echo "  in all $share % of one core:"
        split_profile "$work/window.data" "$share"
    else
        echo "  (perf cannot record here)"
    fi
fi
