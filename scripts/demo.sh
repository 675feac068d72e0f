#!/usr/bin/env bash
# Sets up the machine, builds, starts the local service with a demo account, signs in as a user
# would and shows what KumuloDiff does on a small tree made for the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
scripts/build.sh
settings=$repo/build/kumulo_settings.json
setting() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$settings" "$1"; }

demo=$(mktemp -d)
service_pid=
cleanup() {
  [ -z "$service_pid" ] || { kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null || true; }
  rm -rf "$demo"
}
trap cleanup EXIT
mkdir -p "$demo/docs/sub" "$demo/account/Kumulo Vault Store/docs" "$demo/run"
printf 'hello\n' >"$demo/docs/a.txt"
printf 'world\n' >"$demo/docs/sub/b.txt"
cp -r "$demo/docs/." "$demo/account/Kumulo Vault Store/docs/"

echo "# The local service, serving the demo account on port $(setting port)"
python3 service/kumulo_service.py --settings "$settings" --root "$demo/account" \
  --host 127.0.0.1 >"$demo/service.out" 2>&1 &
service_pid=$!
for _ in $(seq 100); do grep -q listening "$demo/service.out" && break; sleep 0.1; done
cat "$demo/service.out"
grep -q listening "$demo/service.out" || { echo "the local service did not start" >&2; exit 1; }
echo

# The token file lives in the working directory of the run.
cd "$demo/run"
run() { echo "\$ kumulodiff $*"; "$repo/build/diff/kumulodiff" "$@" || echo "(exit code $?)"; echo; }

echo "# First run: no saved token, so KumuloDiff shows the sign-in address. The user signs in"
echo "# with a browser (here the service's own page walker, as demo@kumulo.example) and hands"
echo "# the address the browser ended on to the program."
code=$(python3 "$repo/service/signin.py" --url "https://localhost:$(setting port)" \
  --cafile "$(setting ca_cert)" --settings "$settings")
answer="$(setting redirect_url)?authorization_code=$code"
echo "\$ echo '$answer' | kumulodiff local $demo/docs/ /r /hash md5,sha256"
echo "$answer" | "$repo/build/diff/kumulodiff" local "$demo/docs/" /r /hash md5,sha256 \
  || echo "(exit code $?)"
echo
ls -l token
echo

echo "# Second run: the saved token is checked with one request; no sign-in."
run local "$demo/docs/" /r /hash md5 /size 1- /date 2000/01/01- /maxthread 4
echo "# The remote tree: the Vault Store's docs folder with its digests, and the account's real top level."
run list /docs/ /r /hash md5
run list //
echo "# A remote folder that does not exist: nothing is listed, and the exit code says so."
run list /nope/
echo "# The comparison is not built yet: it ends once the token is checked."
run diff "$demo/docs/" /docs/ /r /v

echo "# Without a usable token and with the sign-in cancelled (an empty line):"
rm token
echo | "$repo/build/diff/kumulodiff" local "$demo/docs/" || echo "(exit code $?)"
