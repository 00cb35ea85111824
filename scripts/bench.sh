#!/usr/bin/env bash
# Measures the figures of docs/performance.md: whole runs against real time and
# against adplay, and the benchmarks of one frame and of the per-pixel loops.
#   scripts/bench.sh [RUNS]      (default 5; each figure is the median)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

scripts/setup.sh release >/dev/null
missing=()
for tool in adplay:adplay bc:bc python3:python3; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

bin=build/release/meridovante
bench=build/release/meridovante_bench
tune=data/morvenda.rad
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

echo "one frame per effect (VGA, with the RGB render), median of the per-run medians, us:"
for _ in $(seq "$runs"); do
    "$bench" --benchmark_filter=WholeShowFrameCost --benchmark_format=json 2>/dev/null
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
echo

echo "per-pixel loops against a plain loop writing the same 8,000 attribute bytes:"
"$bench" --benchmark_filter='Plain|Rotozoom|Wobble|Plasma|Render' --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
rows = {b["run_name"].split("/")[0]: b["real_time"] for b in json.load(sys.stdin)["benchmarks"]
        if b.get("aggregate_name") == "median"}
plain = rows["PlainAttributeWrites"]
for name, t in rows.items():
    print("  %-22s %6.2f us  %4.2fx" % (name, t, t / plain))
'
