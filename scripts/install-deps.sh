#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# As root it installs them with apt-get; otherwise it says what to install.
set -euo pipefail

packages=(cmake make g++ pkg-config python3
          libsimdjson-dev libpcre2-dev libcurl4-openssl-dev libutf8proc-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
