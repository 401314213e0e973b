#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and benchmarks need; only the missing ones.
# Safe to run again: with everything present it does nothing and exits at once.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libbullet-dev nlohmann-json3-dev libepoxy-dev libstb-dev libegl-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  fonts-dejavu-core xvfb xauth xdotool libgl1-mesa-dri mesa-utils
  clang-14 libclang-rt-14-dev
  mono-devel
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt process may hold the lists lock for a while on a fresh machine.
for i in 1 2 3 4 5 6 7 8 9 10; do
  $SUDO apt-get -qq -o DPkg::Lock::Timeout=600 update && break
  echo "install-deps: apt-get update failed, retrying ($i)" >&2
  sleep 6
done
$SUDO apt-get -qq -y -o DPkg::Lock::Timeout=600 install --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: done"
