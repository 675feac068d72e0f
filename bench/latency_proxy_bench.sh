#!/usr/bin/env bash
# Measures latency_proxy on loopback (see latency_proxy_bench.py): throughput with no delay over
# one connection and over ten at once, a delayed stream, request/response round trips with
# --delay-ms 25, and 200 MB through --rate 20000000. Prints figures; asserts nothing.
#
#   bench/latency_proxy_bench.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target latency_proxy >/dev/null
exec python3 bench/latency_proxy_bench.py "$build"
