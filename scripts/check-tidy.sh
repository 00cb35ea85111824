#!/usr/bin/env bash
# clang-tidy 14 with the checks that .clang-tidy states, over the machine
# (pc/) and the host (host/) and the headers they include from there. Prints
# each finding once and a count by check; fails when there is any.
#   scripts/check-tidy.sh [FILE...]     (default: every .cpp of pc/ and host/)
# Needs no build, only the compilation database of a clang configuration in
# build/tidy; JOBS (default: the number of processors) files at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages build-essential cmake pkg-config clang clang-tidy libsdl2-dev libadplug-dev libpng-dev libncurses-dev

build=build/tidy
CC=clang CXX=clang++ cmake -S . -B "$build" -DMERIDOVANTE_TESTS=OFF -DMERIDOVANTE_BENCHMARKS=OFF >/dev/null
files=("$@")
((${#files[@]})) || mapfile -t files < <(ls pc/*.cpp host/*/*.cpp)
echo "clang-tidy over ${#files[@]} files: $(clang-tidy --version | grep -o 'version [0-9.]*')"
status=0
printf '%s\0' "${files[@]}" | xargs -0 -P "${JOBS:-$(nproc)}" -n 1 clang-tidy -p "$build" --quiet \
    >"$build/tidy.log" 2>/dev/null || status=$?
# A header's findings come once from every file that includes it.
findings=$(grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' "$build/tidy.log" | sort -u || true)
if [ -z "$findings" ] && ((status == 0)); then
    echo "ok: no findings"
    exit 0
fi
echo "$findings"
echo "$findings" | grep -oE '\[[A-Za-z0-9.-]+' | tr -d '[' | sort | uniq -c | sort -rn
echo "FAILED: $(echo "$findings" | grep -c .) findings (full output in $build/tidy.log)"
exit 1
