#!/usr/bin/env bash
# Rewrites the golden files of the whole-show tests from the current build and
# shows what changed. Run it only when a change of frames or sound is meant.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release >/dev/null
MERIDOVANTE_UPDATE_GOLDEN=1 build/release/tests/whole/whole_tests --gtest_filter='WholeShow.*' >/dev/null
if git diff --quiet -- tests/whole/golden && [ -z "$(git status --porcelain -- tests/whole/golden)" ]; then
    echo "golden files unchanged"
else
    git status --short -- tests/whole/golden
    git --no-pager diff --stat -- tests/whole/golden
    git --no-pager diff -- tests/whole/golden | head -200
fi
