#!/usr/bin/env bash
# Sets up, builds and runs the demo. Extra arguments go to the demo (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
exec build/release/meridovante "$@"
