#!/usr/bin/env bash
# KumuloDiff's remote digests over a delayed and a rate-capped path against curl, and at RTT 0,
# side by side in one run (see latency_bench.py): 1,000 files of 16 KiB and one of 1 GiB, wall
# times, peak memory and their ratios. Prints figures; asserts nothing.
#
#   bench/latency_bench.sh [build-dir] [--files N] [--big-mib M]     (default: build, 1000, 1024)
#
# Uses the build's port, so nothing else may listen there meanwhile.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift $(($# > 0))
cmake --build "$build" --target kumulodiff latency_proxy >/dev/null
exec python3 bench/latency_bench.py --build "$build" "$@"
