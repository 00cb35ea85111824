#!/usr/bin/env bash
# Sets up, builds and runs every test, optimised and under the sanitizers,
# then each fuzz target for 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release asan
ctest --preset release
ctest --preset asan
scripts/test-web.sh
scripts/fuzz.sh 30
