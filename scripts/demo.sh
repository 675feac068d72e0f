#!/usr/bin/env bash
# Sets up the machine, builds, and shows what KumuloDiff does on a small tree made for the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/docs/sub"
printf 'hello\n' >"$demo/docs/a.txt"
printf 'world\n' >"$demo/docs/sub/b.txt"

run() { echo "\$ kumulodiff $*"; build/diff/kumulodiff "$@" || echo "(exit code $?)"; echo; }
run
run local "$demo/docs/" /r /hash md5,sha256 /size 1- /date 2000/01/01- /maxthread 4
run diff "$demo/docs/" /docs/ /r /v
