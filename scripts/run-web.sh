#!/usr/bin/env bash
# Builds the web page if needed and serves build/web/ on 127.0.0.1 until
# Ctrl+C; open the URL it prints.
#   scripts/run-web.sh [PORT]     (default: a free port)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages python3
scripts/build-web.sh
echo "Serving build/web/ (Ctrl+C stops); open the http:// address below in a browser."
exec python3 -m http.server "${1:-0}" --bind 127.0.0.1 --directory build/web
