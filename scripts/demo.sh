#!/usr/bin/env bash
# Sets up the machine, builds, starts the local service with a demo account, signs in as a user
# would and shows the whole job of KumuloDiff on a small tree made for the demo: the remote tree
# listed, then the local tree compared with it, first by size and time, then by content.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
# The program and the library; the tests and the benchmarks are left for scripts/test.sh.
scripts/build.sh kumulodiff
settings=$repo/build/kumulo_settings.json
setting() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$settings" "$1"; }

demo=$(mktemp -d)
service_pid=
cleanup() {
  [ -z "$service_pid" ] || { kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null || true; }
  rm -rf "$demo"
}
trap cleanup EXIT

# The local tree docs/ and the account's docs folder: one pair of every kind.
local_docs=$demo/docs
remote_docs="$demo/account/Kumulo Vault Store/docs"
mkdir -p "$local_docs/photos" "$remote_docs/photos" "$demo/run"
put() { printf '%s' "$3" >"$1/$2"; }
put "$local_docs" same.txt 'the same on both sides'          # (==)
put "$remote_docs" same.txt 'the same on both sides'
put "$local_docs" photos/p1.jpg 'jpeg'                       # (==), in a folder pair
put "$remote_docs" photos/p1.jpg 'jpeg'
put "$local_docs" size.txt 'grown locally'                   # (<>) by size
put "$remote_docs" size.txt 'grown'
put "$local_docs" time.txt 'touched later'                   # (<>) by time
put "$remote_docs" time.txt 'touched later'
put "$local_docs" content.txt 'version 2'                    # (<>) by content only
put "$remote_docs" content.txt 'version 1'
put "$local_docs" local-only.txt 'never uploaded'            # (L )
put "$remote_docs" remote-only.txt 'deleted locally'         # ( R)
# Every entry gets one time, the local ones half a second later: the service states whole
# seconds, so the local milliseconds do not count. time.txt was changed a day later locally.
for tree in "$local_docs" "$remote_docs"; do
  stamp=2024-03-01T12:00:00
  [ "$tree" = "$local_docs" ] && stamp=2024-03-01T12:00:00.5
  find "$tree" -mindepth 1 -exec touch -d "$stamp" {} +
done
touch -d 2024-03-02T12:00:00 "$local_docs/time.txt"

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
run() {
  echo "\$ kumulodiff $*"
  local code=0
  "$repo/build/diff/kumulodiff" "$@" || code=$?
  echo "(exit code $code)"
  echo
}

echo "# First run: no saved token, so KumuloDiff shows the sign-in address. The user signs in"
echo "# with a browser (here the service's own page walker, as demo@kumulo.example) and hands"
echo "# the address the browser ended on to the program. Then it lists the account's remote tree."
code=$(python3 "$repo/service/signin.py" --url "https://localhost:$(setting port)" \
  --cafile "$(setting ca_cert)" --settings "$settings")
answer="$(setting redirect_url)?authorization_code=$code"
echo "\$ echo '$answer' | kumulodiff list / /r"
echo "$answer" | "$repo/build/diff/kumulodiff" list / /r || echo "(exit code $?)"
echo
ls -l token
echo

echo "# The local tree, with the saved token: no sign-in."
run local "$local_docs/" /r
echo "# The comparison by size and time: content.txt looks the same, as its size and time are."
run diff "$local_docs/" /docs/ /r
echo "# The same with SHA-256 digests of every pair that size and time found the same; the remote"
echo "# files are downloaded into the hash, never stored. Now content.txt differs too."
run diff "$local_docs/" /docs/ /r /hash sha256
cat <<'EOF'
# Each line has its mark: (==) the same, (<>) different, (L ) only local, ( R) only remote,
# (++) on both sides but not compared (/ignoresize /ignoretime). Exit codes of diff:
#   0  the trees are the same
#   10 a name is only in the local tree
#   11 a name is only in the remote tree (and none only in the local one)
#   12 only pairs that differ
#   2  the comparison is incomplete (a folder, a file or a download could not be read);
#      the reasons are on standard error, and 2 goes before 10, 11 and 12

EOF
echo "# Verbose: each pair's sizes and times as they were compared (local times cut to the second)."
run diff "$local_docs/*.txt" "/docs/*.txt" /v
echo "# Sizes and times both ignored: the pairs are not compared."
run diff "$local_docs/" /docs/ /r /ignoresize /ignoretime
echo "# A remote folder that does not exist: no report, and the exit code says it is incomplete."
run diff "$local_docs/" /nope/ /r

echo "# Without a usable token and with the sign-in cancelled (an empty line):"
rm token
echo | "$repo/build/diff/kumulodiff" local "$local_docs/" || echo "(exit code $?)"
