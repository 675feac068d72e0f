#!/usr/bin/env bash
# Downloads through KumuloDLL against curl from the local service, side by side in one run (see
# download_bench.py): a 1 GiB file into a SHA-256 hash filter, and 1,000 files of 4 KiB.
#
#   bench/download_bench.sh [build-dir]     (default: build)
#
# Uses the build's port, so nothing else may listen there meanwhile.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target download_driver >/dev/null
exec python3 bench/download_bench.py "$build"
