#!/usr/bin/env bash
# Builds the fuzz targets in the sanitizer configuration (build-fuzz/, clang) and replays the
# seed corpus through them: any crash, sanitizer report or broken invariant fails the script.
# Extra arguments go to the fuzzer, so `scripts/fuzz_replay.sh -max_total_time=300 DIR` fuzzes.
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKUMULO_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target json_fuzz
if (($#)); then
  exec build-fuzz/tests/fuzz/json_fuzz "$@"
fi
build-fuzz/tests/fuzz/json_fuzz tests/fuzz/json_corpus/*
