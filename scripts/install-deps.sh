#!/usr/bin/env bash
# Installs the Debian packages the build and the tests use; skips what is already present.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev nlohmann-json3-dev libplist-dev libcurl4-openssl-dev
  libopencv-core-dev libopencv-imgproc-dev libpng-dev libjpeg62-turbo-dev
  libfreetype-dev libharfbuzz-dev fonts-inter fonts-dejavu-core
  libcpp-httplib-dev libboost-dev libssl-dev libxml2-dev libedit-dev zlib1g-dev
  clang libclang-rt-dev lld
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
