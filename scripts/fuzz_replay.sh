#!/usr/bin/env bash
# Builds the fuzz targets in the sanitizer configuration (build-fuzz/, clang) and runs them.
#
#   scripts/fuzz_replay.sh
#       builds every target and replays its seed corpus, tests/fuzz/<target>_corpus/: any crash,
#       sanitizer report or broken invariant fails the script.
#   scripts/fuzz_replay.sh <target> [fuzzer arguments...]
#       builds one target and runs the fuzzer with the arguments; a directory named there that
#       does not exist yet is made. To fuzz for an hour, keeping what it finds outside the tree:
#       scripts/fuzz_replay.sh listing_fuzz -max_total_time=3600 /tmp/fuzz/listing_fuzz \
#         tests/fuzz/listing_fuzz_corpus
#
# The targets: json_fuzz, http_response_fuzz, command_line_fuzz, listing_fuzz. They run with
# -close_fd_mask=3: what the code under test writes on standard output and error is dropped, the
# fuzzer's own lines and the sanitizers' reports still show.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(json_fuzz http_response_fuzz command_line_fuzz listing_fuzz)
# A unity build, as the sanitizer builds (scripts/sanitize.sh).
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKUMULO_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON >/dev/null
if (($#)); then
  target=$1
  shift
  if [[ ! " ${targets[*]} " =~ " $target " ]]; then
    echo "fuzz_replay.sh: unknown target '$target' (one of: ${targets[*]})" >&2
    exit 1
  fi
  cmake --build build-fuzz --target "$target"
  for argument in "$@"; do
    [[ $argument == -* || -e $argument ]] || mkdir -p "$argument"
  done
  exec "build-fuzz/tests/fuzz/$target" -close_fd_mask=3 "$@"
fi
cmake --build build-fuzz --target "${targets[@]}"
for target in "${targets[@]}"; do
  "build-fuzz/tests/fuzz/$target" -close_fd_mask=3 "tests/fuzz/${target}_corpus"/*
done
