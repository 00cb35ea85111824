#!/usr/bin/env bash
# The C++ sources against .clang-format, with clang-format 14 (Debian 12's),
# as CI would check them: clang-format --dry-run --Werror. Prints each file
# that differs with how many of its lines would change, then the totals;
# fails when any differs. Hand-aligned tables keep their layout between
# "// clang-format off" and "// clang-format on".
#   scripts/check-format.sh [--fix] [FILE...]
# FILE: the files to check (default: every .cpp and .h in git's index, or
# outside build/ where there is no git). --fix rewrites them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages clang-format

fix=0
if [ "${1:-}" = "--fix" ]; then
    fix=1
    shift
fi
version=$(clang-format --version | grep -oE 'version [0-9]+' | grep -oE '[0-9]+')
if [ "$version" != 14 ]; then
    echo "check-format: needs clang-format 14, whose layout .clang-format was written for; this is $version" >&2
    exit 2
fi
files=("$@")
if ((${#files[@]} == 0)); then
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git ls-files '*.cpp' '*.h')
    else
        mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
    fi
fi
if ((fix)); then
    clang-format -i "${files[@]}"
    echo "formatted ${#files[@]} files"
    exit 0
fi

if clang-format --dry-run --Werror "${files[@]}" 2>/dev/null; then
    echo "ok: ${#files[@]} files as .clang-format lays them out"
    exit 0
fi
# Only a tree that fails is gone through file by file, for the report.
differing=0 lines=0
for f in "${files[@]}"; do
    n=$(diff "$f" <(clang-format "$f") | grep -c '^[<>]' || true)
    if ((n)); then
        printf '%6d  %s\n' "$n" "$f"
        differing=$((differing + 1))
        lines=$((lines + n))
    fi
done
echo "FAILED: $differing of ${#files[@]} files differ from .clang-format's layout ($lines lines removed or added; scripts/check-format.sh --fix rewrites them)"
exit 1
