#!/usr/bin/env bash
# Times KumuloDiff's local listing and hashing against the usual command-line tools, side by side
# in one run over the same files, and prints the ratios (ours / theirs; below 1 is faster).
#
#   bench/local_bench.sh [build-dir]     (default: build)
#   LARGE_MIB=2048 SMALL_FILES=100000 RUNS=2 bench/local_bench.sh
#
# The data set is made under /tmp and deleted at the end (see local_bench.py).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake --build "$build" --target local_list_driver >/dev/null
if ! command -v rhash >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    rhash >/dev/null
fi
exec python3 bench/local_bench.py "$build/bench/local_list_driver" "${LARGE_MIB:-2048}" \
  "${SMALL_FILES:-100000}" "${RUNS:-2}"
