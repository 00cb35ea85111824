#!/usr/bin/env bash
# The page in a real browser: Debian's Chromium, headless, driven through the
# DevTools protocol (playwright-core) against the page served on 127.0.0.1.
# Screenshots, and the frames of an emulator that differ from ours, stay in
# build/web-test/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages chromium python3
scripts/build-web.sh
[ -x build/release/meridovante ] || scripts/setup.sh release
export MERIDOVANTE_WEB=$PWD/build/web MERIDOVANTE_NATIVE=$PWD/build/release/meridovante \
    MERIDOVANTE_ARTEFACTS=$PWD/build/web-test CHROMIUM=${CHROMIUM:-$(command -v chromium)}
exec node --test --test-reporter=spec web/test/player.test.mjs web/test/browser.test.mjs
