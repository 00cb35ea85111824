#!/usr/bin/env bash
# Builds the web page into build/web/: index.html, the js-dos files it loads,
# the bundle of the DOS build (MERIDOV.COM, data/, its DOSBox configuration)
# and the licence texts. Builds the DOS build first when build/dos/MERIDOV.COM
# is missing, and installs js-dos from web/package-lock.json (npm ci) when
# web/node_modules does not hold exactly that.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

command -v node >/dev/null && command -v npm >/dev/null || install_packages nodejs npm
node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)' ||
    { echo "build-web: Node.js 20 or later is needed (found $(node --version))" >&2; exit 1; }

if [ ! -f build/dos/MERIDOV.COM ]; then
    scripts/setup.sh dos
elif [ -f build/dos/CMakeCache.txt ]; then
    cmake --build --preset dos >/dev/null  # up to date with the sources
fi

stamp=web/node_modules/.meridovante-lock.json
if ! cmp -s web/package-lock.json "$stamp"; then
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
    cp web/package-lock.json "$stamp"
fi

node web/build.mjs --com build/dos/MERIDOV.COM --data data --out build/web
