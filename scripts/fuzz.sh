#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build/fuzz) and runs each for a while.
#   scripts/fuzz.sh [-p] [SECONDS] [TARGET...]
#     SECONDS  how long each target runs (default 30)
#     TARGET   player, image, sprite, options (default: all)
#     -p       run the targets side by side instead of one after another
# Each run starts from fuzz/corpus/<target>/ and keeps what it finds in
# build/fuzz/corpus/<target>/; a crash is saved in build/fuzz/artifacts/<target>/
# and fails the script. Prints libFuzzer's final figures for every target.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages build-essential cmake pkg-config clang libclang-rt-14-dev libadplug-dev libpng-dev libncurses-dev libsdl2-dev

parallel=0
if [ "${1:-}" = "-p" ]; then
    parallel=1
    shift
fi
seconds="${1:-30}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(player image sprite options)

build=build/fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DMERIDOVANTE_WERROR=ON -DMERIDOVANTE_FUZZ=ON -DMERIDOVANTE_TESTS=OFF -DMERIDOVANTE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j"$(nproc)" >/dev/null

run() {
    local target=$1
    mkdir -p "$build/corpus/$target" "$build/artifacts/$target" "$build/logs"
    # -timeout: one input (4,000 replay steps at most) that takes this long hangs.
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target/" "$build/corpus/$target" "fuzz/corpus/$target" \
        >"$build/logs/$target.log" 2>&1
}

summary() {
    local target=$1 status=$2 log="$build/logs/$1.log"
    local last units speed
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
    units=$(sed -n 's/^stat::number_of_executed_units: //p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: //p' "$log")
    printf '%-8s %s executions (%s/s)  %s\n' "$target" "${units:-?}" "${speed:-?}" \
        "$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' <<<"$last" || echo "no coverage line")"
    if [ "$status" -ne 0 ]; then
        echo "$target: FAILED (exit $status); see $log and $build/artifacts/$target/" >&2
        grep -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$log" >&2 || tail -n 20 "$log" >&2
    fi
}

failed=0
declare -A pids statuses
for target in "${targets[@]}"; do
    if ((parallel)); then
        run "$target" &
        pids[$target]=$!
    else
        status=0
        run "$target" || status=$?
        statuses[$target]=$status
    fi
done
if ((parallel)); then
    for target in "${targets[@]}"; do
        status=0
        wait "${pids[$target]}" || status=$?
        statuses[$target]=$status
    done
fi
for target in "${targets[@]}"; do
    summary "$target" "${statuses[$target]}"
    [ "${statuses[$target]}" -eq 0 ] || failed=1
done
exit "$failed"
