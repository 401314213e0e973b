#!/usr/bin/env bash
# What a dependency set of tools/install-deps.sh adds to a fresh, minimal Debian 12 machine:
#   bash tools/measure-deps.sh play|test
# Works on any Debian 12 machine with the package lists fetched, whatever is installed on it: apt
# is asked to plan, from an empty package state, the install of the "required" packages (and
# their dependencies: what a minimal system has), then of those plus the set; the difference is
# what the set costs. Prints the packages, the installed size (Installed-Size, in MB of 10^6
# bytes) and the download size. Nothing is installed and nothing outside a temporary folder is
# written.
set -euo pipefail
cd "$(dirname "$0")/.."
set_name=${1:?usage: measure-deps.sh play|test}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: >"$tmp/status"
plan() {
  apt-get -s -o Dir::State::status="$tmp/status" -o Debug::NoLocking=1 \
    install --no-install-recommends "$@" 2>/dev/null | awk '/^Inst/{print $2}' | sort -u
}
mapfile -t required < <(apt-cache dumpavail | awk 'BEGIN{RS="";FS="\n"} /\nPriority: required/ {
  for (i = 1; i <= NF; i++) if ($i ~ /^Package:/) print substr($i, 10) }' | sort -u)
mapfile -t set < <(bash tools/install-deps.sh --list "$set_name")
plan "${required[@]}" >"$tmp/base"
plan "${required[@]}" "${set[@]}" >"$tmp/with"
comm -23 "$tmp/with" "$tmp/base" >"$tmp/added"
[ -s "$tmp/base" ] && [ -s "$tmp/added" ] || { echo "measure-deps: apt planned nothing" >&2; exit 1; }
xargs apt-cache show --no-all-versions <"$tmp/added" | awk -v n="$(wc -l <"$tmp/added")" \
  -v base="$(wc -l <"$tmp/base")" -v set="$set_name" '
  /^Installed-Size:/ { kb += $2 } /^Size:/ { bytes += $2 }
  END { printf "%s: %d packages, %.0f MB installed, %.0f MB downloaded (over a base of %d packages)\n",
               set, n, kb * 1024 / 1e6, bytes / 1e6, base }'
