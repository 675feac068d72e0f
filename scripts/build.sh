#!/usr/bin/env bash
# Configures the default build (the one that talks to the local service) in build/ and builds the
# targets named on the command line, or every target when none is named:
#   scripts/build.sh              the program, the library, the tests and the benchmarks
#   scripts/build.sh kumulodiff   the program and the library only (the demo's build)
# The service's certificates and settings are made when the build is configured.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build ${1:+--target "$@"}
