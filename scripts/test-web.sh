#!/usr/bin/env bash
# The pages in real browsers, against the site served on 127.0.0.1: the
# player and the DOS program's page in Debian's Chromium, headless, driven
# through the DevTools protocol (playwright-core), and the player in Debian's
# Firefox ESR, headless, driven through WebDriver BiDi (puppeteer-core).
# Screenshots, and the frames of an emulator that differ from ours, stay in
# build/web-test/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages chromium firefox-esr python3
scripts/build-web.sh
[ -x build/release/meridovante ] || scripts/setup.sh release
export MERIDOVANTE_WEB=$PWD/build/web MERIDOVANTE_NATIVE=$PWD/build/release/meridovante \
    MERIDOVANTE_ARTEFACTS=$PWD/build/web-test CHROMIUM=${CHROMIUM:-$(command -v chromium)} \
    FIREFOX=${FIREFOX:-$(command -v firefox-esr)}
# One file at a time: the paced runs keep to the wall clock, which a
# neighbour's emulator at full speed would disturb.
exec node --test --test-concurrency=1 --test-reporter=spec \
    web/test/player.test.mjs web/test/firefox.test.mjs web/test/browser.test.mjs
