#!/usr/bin/env bash
# Checks that every include points down a layer. The engine (platform/) never includes the game;
# the game's folders stack from the bottom as listed below, and a folder includes only itself, the
# folders under it and the engine. game/setup.cpp sits on top and may include anything.
# Prints each include that runs up and exits 1 when there is one.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
layers=(ui settings ads economy frontend play vehicles)
bad=0

report() { echo "$1: includes $2 above it"; bad=1; }

while IFS=: read -r file _ line; do
  report "$file" "$(sed -E 's/.*"(.*)".*/\1/' <<<"$line")"
done < <(grep -rnE '^\s*#\s*include\s+"(game|app)/' platform --include='*.h' --include='*.cpp' || true)

for ((i = 0; i < ${#layers[@]}; i++)); do
  dir=game/${layers[i]}
  above=$(IFS='|'; echo "${layers[*]:i+1}")
  # Above this folder: the folders higher in the list, the set-up in game/ itself and the app.
  pattern="^\s*#\s*include\s+\"(app/|game/[A-Za-z_]+\.h\"${above:+|game/($above)/})"
  while IFS=: read -r file _ line; do
    report "$file" "$(sed -E 's/.*"(.*)".*/\1/' <<<"$line")"
  done < <(grep -rnE "$pattern" "$dir" --include='*.h' --include='*.cpp' || true)
done

[ "$bad" -eq 0 ] && echo "Includes point down: platform, then ${layers[*]}"
exit "$bad"
