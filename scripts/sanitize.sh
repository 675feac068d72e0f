#!/usr/bin/env bash
# Builds everything with sanitizers in a build directory of its own and runs the tests under them:
#   scripts/sanitize.sh address,undefined   every test but the service's own, in build-address-undefined/
#   scripts/sanitize.sh thread              the tests whose code runs on several threads, in build-thread/
# Any sanitizer report fails the run. Further arguments go to cmake (for example -DKUMULO_API_PORT=N).
# They build with clang, which builds instrumented code in half GCC's time; the default build and
# its tests keep GCC, so that both compilers check the code. They compile several sources as one
# (a unity build), which halves the time again; the default build compiles each source of the
# library and the program alone, so that one that lacks an include of its own still shows there.
# Two sources of one target may then not both define a helper of one name in unnamed namespaces.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitizers=${1:?"usage: scripts/sanitize.sh address,undefined|thread [cmake arguments]"}
shift
dir=build-${sanitizers//,/-}
scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_UNITY_BUILD=ON -DKUMULO_SANITIZE="$sanitizers" "$@" >/dev/null

# Child processes (the program run by the end-to-end tests) inherit these settings.
export ASAN_OPTIONS=check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

if [ "$sanitizers" = thread ]; then
  # The digest workers (hashing stream, local listing, file digests), the signals between threads,
  # HttpsClient::Abort from another thread, clients on several threads, the download engine and
  # its workers (over connections in memory and over the service, into hashing streams), the
  # remote store and the remote digests, the list and diff modes' digests of both sides, and whole
  # runs of the program (prepare on a thread of its own) in every mode.
  threaded='^((HashFilter|LocalList|FileHash|Signal|HttpsClientThreads|HttpsClientControls|Engine|Download|DownloadSettings|KumuloStoreTest|RemoteHashTest|RemoteListTest|KumulodiffTest|DiffModeTest)\.|(startup|list_mode|diff_mode)_end_to_end$)'
  cmake --build "$dir" --target kumulodiff_test_port api_tests diff_tests api_service_tests \
    remote_tests diff_service_tests
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" -R "$threaded"
else
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
fi
