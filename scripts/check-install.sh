#!/usr/bin/env bash
# The installed program, out of reach of any source tree. Builds the
# program from a copy of this tree, as a packager would (Release, without the
# tests and benchmarks), installs it to a temporary prefix and packs the
# Debian package; then deletes the copy and its build, and
#  1. moves the prefix, checks its manual page and menu entry, and plays
#     300 frames headless from it, started in a folder without data/: the
#     exit status is 0 and the last frame is not black;
#  2. installs the package with apt-get, plays it the same way as
#     /usr/bin/meridovante, prints its file list and purges it again.
#   scripts/check-install.sh [--no-package]
# Step 2 needs root (or sudo) and refuses to replace a meridovante already in
# /usr; --no-package leaves it out. JOBS as in check-builds.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
install_packages build-essential cmake pkg-config libsdl2-dev libadplug-dev libpng-dev libncurses-dev \
    ffmpeg groff-base desktop-file-utils

package=1
case "${1:-}" in
    "") ;;
    --no-package) package=0 ;;
    *) echo "check-install: unknown argument '$1' (--no-package)" >&2; exit 2 ;;
esac
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ((package)) && { dpkg-query -W -f='${Status}' meridovante 2>/dev/null | grep -q "ok installed" ||
    [ -e /usr/bin/meridovante ] || [ -e /usr/share/meridovante ]; }; then
    echo "check-install: meridovante is installed on this machine already; remove it first or pass --no-package" >&2
    exit 2
fi

tmp=$(mktemp -d /tmp/meridovante-install-XXXXXX)
chmod 755 "$tmp"  # apt reads the package as its own user
installed=0
cleanup() {
    if ((installed)); then $sudo apt-get purge -y -qq meridovante >/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

# logged LOG COMMAND...: runs the command with its output in LOG, shown when it fails.
logged() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 || { tail -n 40 "$log"; fail "$*"; }
}

# Not black: how many of the picture's pixels are lit, out of how many.
lit_pixels() {
    ffmpeg -v error -i "$1" -f rawvideo -pix_fmt gray - | tr -d '\000' | wc -c
}
all_pixels() {
    ffmpeg -v error -i "$1" -f rawvideo -pix_fmt gray - | wc -c
}

# play NAME BINARY EXPECTED_DATA: --version names EXPECTED_DATA; 300 frames
# headless, from a fresh folder holding no data/, end well with a lit picture.
play() {
    local name=$1 binary=$2 expected=$3 here="$tmp/play-$1"
    mkdir -p "$here"
    local version
    version=$(cd "$here" && "$binary" --version | sed -n 2p)
    [ "$version" = "data: $expected" ] || fail "$name: --version says '$version', not 'data: $expected'"
    echo "ok: $name: $version"
    if ! (cd "$here" && "$binary" --headless --time 12:00:00.00 --frames 300 --screenshot 299:shot.png \
        >out.txt 2>err.txt); then
        cat "$here/err.txt"
        fail "$name: the run did not end well"
    fi
    if [ -s "$here/err.txt" ]; then
        cat "$here/err.txt"
        fail "$name: the run wrote diagnostics"
    fi
    local lit total
    lit=$(lit_pixels "$here/shot.png")
    total=$(all_pixels "$here/shot.png")
    [ "$lit" -gt 0 ] || fail "$name: frame 299 is black"
    echo "ok: $name: played 300 frames; frame 299 has $lit of $total pixels lit"
}

echo "== building from a copy of the tree"
mkdir "$tmp/source"
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$tmp/source" -xf -
logged "$tmp/configure.log" cmake -S "$tmp/source" -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release \
    -DMERIDOVANTE_TESTS=OFF -DMERIDOVANTE_BENCHMARKS=OFF
logged "$tmp/build.log" cmake --build "$tmp/build" -j"${JOBS:-$(nproc)}"
logged "$tmp/install.log" cmake --install "$tmp/build" --prefix "$tmp/prefix"
logged "$tmp/cpack.log" cpack -G DEB -B "$tmp/package" --config "$tmp/build/CPackConfig.cmake"
rm -rf "$tmp/source" "$tmp/build"
echo "ok: installed, packed, and the source copy and its build deleted"

echo "== the installed tree, moved"
mv "$tmp/prefix" "$tmp/moved"
moved=$tmp/moved
for tree in "$root" "$tmp/source"; do
    ! grep -qF "$tree" "$moved/bin/meridovante" || fail "the program names the source tree $tree"
done
warnings=$(zcat "$moved/share/man/man6/meridovante.6.gz" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "the manual page has roff warnings: $warnings"
echo "ok: the manual page formats without a warning"
desktop-file-validate "$moved/share/applications/meridovante.desktop" || fail "desktop-file-validate"
echo "ok: the menu entry is valid"
play moved "$moved/bin/meridovante" "$moved/share/meridovante/data"

((package)) || exit 0
echo "== the Debian package"
deb=$(ls "$tmp"/package/meridovante_*.deb)
dpkg-deb -f "$deb" Package Version Architecture Depends | sed 's/^/   /'
installed=1
logged "$tmp/apt.log" $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
echo "ok: apt-get install $(basename "$deb")"
[ "$(command -v meridovante)" = /usr/bin/meridovante ] || fail "meridovante on PATH is not /usr/bin/meridovante"
play package /usr/bin/meridovante /usr/share/meridovante/data
echo "   files:"
dpkg-query -L meridovante | while read -r f; do [ -d "$f" ] || echo "   $f"; done
logged "$tmp/purge.log" $sudo apt-get purge -y meridovante
installed=0
if dpkg-query -W -f='${Status}' meridovante 2>/dev/null | grep -q "ok installed" || [ -e /usr/share/meridovante ]; then
    fail "the purge left meridovante behind"
fi
echo "ok: purged"
