#!/usr/bin/env bash
# Sets up, builds and runs every test, optimised and under the sanitizers,
# the DOS build in DOSBox and Bochs, then each fuzz target for 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release asan
ctest --preset release
ctest --preset asan
scripts/check-dos.sh
scripts/fuzz.sh 30
