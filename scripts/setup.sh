#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests (man-db renders the installed manual
# page; nginx-light is the server that is not ours), the demo and the benchmarks (their peer
# tools, and GNU time for peak memory) need, when they are missing.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libssl-dev openssl libpcre2-dev libgtest-dev googletest
          python3 curl time clang libclang-rt-14-dev rsync man-db nginx-light)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
