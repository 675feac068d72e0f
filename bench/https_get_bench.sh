#!/usr/bin/env bash
# A 1 GiB download over TLS from the local service, through HttpsClient (bench/https_get) and
# through curl, in the same run and from the same service; prints both times and their ratio.
# The target is HttpsClient within 1.2 times curl's time.
#
#   bench/https_get_bench.sh [build-dir]
#
# Uses the build's port, so nothing else may listen there meanwhile. Data lives under /tmp and is
# deleted afterwards.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
size=$((1 << 30))
rounds=2
token=bench-token

work=$(mktemp -d /tmp/kumulo-bench-XXXXXX)
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/root"
truncate -s "$size" "$work/root/big.bin"
echo "$token" > "$work/tokens"
id=$(python3 -c 'import base64; print(base64.urlsafe_b64encode(b"big.bin").decode())')
port=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["port"])' \
         "$build/kumulo_settings.json")
target="/v1/files/$id/?access_token=$token"

python3 "$repo/service/kumulo_service.py" --settings "$build/kumulo_settings.json" \
  --host 127.0.0.1 --root "$work/root" --tokens "$work/tokens" > "$work/service.out" 2>&1 &
service_pid=$!
for _ in $(seq 100); do
  grep -q listening "$work/service.out" && break
  kill -0 "$service_pid" 2>/dev/null || { cat "$work/service.out"; exit 1; }
  sleep 0.1
done

best() { sort -g | head -1; }
client_times=() curl_times=()
for _ in $(seq "$rounds"); do
  curl_times+=("$(curl -sS --cacert "$build/certs/ca.pem" -o /dev/null -w '%{time_total}' \
                  "https://localhost:$port$target")")
  client_times+=("$("$build/bench/https_get" "$target" "$size" | sed 's/.*seconds=//')")
done
client=$(printf '%s\n' "${client_times[@]}" | best)
curl=$(printf '%s\n' "${curl_times[@]}" | best)
echo "1 GiB GET, best of $rounds: HttpsClient ${client} s, curl ${curl} s"
python3 -c "import sys; print(f'ratio HttpsClient/curl: {float(sys.argv[1]) / float(sys.argv[2]):.2f}')" \
  "$client" "$curl"
