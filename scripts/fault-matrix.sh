#!/usr/bin/env bash
# Runs the data-file fault matrix (one process per data file, all at once)
# and the out-of-memory cases, and prints both as the Markdown tables of
# docs/robustness.md. Fails when any case fails.
#
#   scripts/fault-matrix.sh [BUILD_DIR]    (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
tests="$build/tests/whole/whole_tests"
[ -x "$tests" ] || { echo "fault-matrix: no $tests (build the whole_tests target first)" >&2; exit 2; }

files=(hx_logo.cga logo2.cga mickey.cga ibmlogoh.cga qx-vorel.cga fontsmla.cga
       plasma0.bin plasma1.bin keftales.bin morvenda.rad)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

pids=()
for i in "${!files[@]}"; do
    param=${files[$i]//[^A-Za-z0-9]/_}
    "$tests" --gtest_filter="EveryFile/DataFault.*/${param}_*" >"$out/$i.txt" 2>&1 &
    pids+=($!)
done
"$tests" --gtest_filter='EveryStartUpBlock/OutOfMemory.*' >"$out/memory.txt" 2>&1 &
pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

echo "| file | case | exit | frames | frames that differ from a clean run |"
echo "|---|---|---|---|---|"
for i in "${!files[@]}"; do
    sed -n 's/^matrix: \(.*\)$/| \1 |/p' "$out/$i.txt"
done
echo
echo "| block | bytes | takes | setting used | settings that fail exactly this block |"
echo "|---|---|---|---|---|"
sed -n 's/^memory: \(.*\)$/| \1 |/p' "$out/memory.txt"

if [ "$failed" -ne 0 ]; then
    echo >&2
    grep -h -B2 -A8 'Failure' "$out"/*.txt >&2 || true
    echo "fault-matrix: some cases failed" >&2
    exit 1
fi
