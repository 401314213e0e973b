#!/usr/bin/env bash
# Installs the Debian packages one of two uses needs; only the missing ones.
#   bash tools/install-deps.sh play   build and play the game (tools/play.sh)
#   bash tools/install-deps.sh test   all of play, plus the tests, benchmarks, fuzzers, the
#                                     virtual display and the save-file peer (tools/test.sh)
#   bash tools/install-deps.sh --list play|test   prints the set's packages, installs nothing
# With no argument: test. Safe to run again: with everything present it does nothing and exits.
set -euo pipefail

list_only=0
if [ "${1:-}" = "--list" ]; then list_only=1; shift; fi
set_name=${1:-test}
PLAY=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libbullet-dev nlohmann-json3-dev libepoxy-dev libstb-dev libegl-dev libx11-dev
  libcli11-dev libfontconfig-dev fonts-dejavu-core libgl1-mesa-dri
)
TEST=(
  git libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool mesa-utils appstream
  clang-14 libclang-rt-14-dev
  mono-devel python3
)
case "$set_name" in
  play) PACKAGES=("${PLAY[@]}") ;;
  test) PACKAGES=("${PLAY[@]}" "${TEST[@]}") ;;
  *) echo "install-deps: usage: install-deps.sh [play|test]" >&2; exit 2 ;;
esac
if [ $list_only -eq 1 ]; then printf '%s\n' "${PACKAGES[@]}"; exit 0; fi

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
