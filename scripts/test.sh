#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test; then replays every fuzz corpus under the
# address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/fuzz_replay.sh
