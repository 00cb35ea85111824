#!/usr/bin/env bash
# Builds the web site into build/web/: the player page (index.html, our PC
# and the program in WebAssembly, built by Debian's emscripten with the web
# preset into build/web-module/), the DOS program's page (dos.html: js-dos,
# the bundle of MERIDOV.COM with data/ and its DOSBox configuration) and the
# licence texts.
#
# The sound chip's C source (Nuked OPL3, LGPL-2.1) comes from Debian's
# source package of adplug: apt fetches it (a deb-src entry for the same
# mirror and suite as the machine's own is added when apt has none), and of
# its tarball only src/nukedopl.c and src/nukedopl.h are taken out, into
# build/web-chip/adplug/. Nothing else of that package is unpacked.
#
# The text screen after the show uses the demo's font, made by a native
# mkdata (build/demo). Builds the DOS build first when build/dos/MERIDOV.COM
# is missing, and
# installs js-dos and the browser tests' driver from web/package-lock.json
# (npm ci) when web/node_modules does not hold exactly that.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

command -v node >/dev/null && command -v npm >/dev/null || install_packages nodejs npm
node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)' ||
    { echo "build-web: Node.js 20 or later is needed (found $(node --version))" >&2; exit 1; }
install_packages emscripten cmake make xz-utils

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The chip's source, once.
chip=build/web-chip/adplug
if [ ! -f "$chip/nukedopl.c" ] || [ ! -f "$chip/nukedopl.h" ]; then
    if ! apt-get source --print-uris adplug >/dev/null 2>&1; then
        mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(TARGET_OF)' |
            awk '$2 == "bookworm" && $3 == "main" && $4 == "deb" { print $1; exit }')
        [ -n "$mirror" ] || { echo "build-web: apt knows no bookworm main to take adplug's source from" >&2; exit 1; }
        printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$mirror" | $sudo tee /etc/apt/sources.list.d/meridovante-adplug-source.sources >/dev/null
        $sudo apt-get update -qq
    fi
    download=$(mktemp -d)
    trap 'rm -rf "$download"' EXIT
    (cd "$download" && apt-get source --download-only -qq adplug 2>/dev/null)
    tarballs=("$download"/adplug_*.orig.tar.*)
    [ -f "${tarballs[0]}" ] || { echo "build-web: apt gave no source tarball of adplug" >&2; exit 1; }
    mkdir -p "$chip"
    tar -xf "${tarballs[0]}" -C "$download" --wildcards '*/src/nukedopl.c' '*/src/nukedopl.h'
    for file in nukedopl.c nukedopl.h; do
        found=("$download"/*/src/"$file")
        cp "${found[0]}" "$chip/$file"
    done
fi

# A native mkdata (the demo preset's, the program's build alone), which
# makes the font of the text screen after the show.
if [ ! -x build/demo/mkdata ]; then
    install_packages build-essential pkg-config libsdl2-dev libadplug-dev libpng-dev libncurses-dev
    cmake --preset demo >/dev/null
fi
cmake --build --preset demo --target mkdata -j"$(($(nproc) < 8 ? $(nproc) : 8))" >/dev/null

# The player's module. Debian's emcc finds its JavaScript parser through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake --preset web >/dev/null
cmake --build --preset web -j"$(($(nproc) < 8 ? $(nproc) : 8))" >/dev/null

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

node web/build.mjs --module build/web-module/module --com build/dos/MERIDOV.COM --data data --out build/web
