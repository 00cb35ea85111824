#!/usr/bin/env bash
# The build a packager makes: the project's own defaults and nothing more
# (cmake -S . -B DIR -DCMAKE_BUILD_TYPE=Release, no preset), with GCC and with
# clang, each followed by its tests. Such a build does not stop at a warning;
# this check fails on one all the same, and prints it.
#   scripts/check-builds.sh [gcc|clang...]     (default: both)
# Builds in build/plain-gcc and build/plain-clang, each from a fresh cache;
# JOBS (default: the number of processors) runs that many compilers at once.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages build-essential cmake pkg-config libsdl2-dev libadplug-dev libpng-dev libncurses-dev \
    libgtest-dev libgmock-dev libbenchmark-dev libunicorn-dev clang

jobs=${JOBS:-$(nproc)}
compilers=("$@")
((${#compilers[@]})) || compilers=(gcc clang)
for compiler in "${compilers[@]}"; do
    case "$compiler" in
        gcc) cc=gcc cxx=g++ ;;
        clang) cc=clang cxx=clang++ ;;
        *) echo "check-builds: unknown compiler '$compiler' (gcc or clang)" >&2; exit 2 ;;
    esac
    build=build/plain-$compiler
    rm -rf "$build"
    mkdir -p "$build"
    echo "== plain Release build with $("$cxx" --version | head -1)"
    if ! CC=$cc CXX=$cxx cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 ||
        ! cmake --build "$build" -j"$jobs" >"$build/build.log" 2>&1; then
        tail -n 40 "$build/configure.log" "$build/build.log" 2>/dev/null
        echo "FAILED: the plain build with $compiler (logs in $build)"
        exit 1
    fi
    if grep -E ': warning:' "$build/build.log"; then
        echo "FAILED: the plain build with $compiler warns (log in $build/build.log)"
        exit 1
    fi
    echo "ok: built without a warning"
    ctest --test-dir "$build" -j"$jobs" --output-on-failure | tail -n 3
done
