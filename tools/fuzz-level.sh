#!/usr/bin/env bash
# Fuzzes level files with libFuzzer under AddressSanitizer and UBSan: the level template and every
# piece template, read through the piece reader, on mutated level texts.
#   bash tools/fuzz-level.sh [SECONDS]     (default 60)
# Builds with clang++-14 into $FUZZ_BUILD_DIR (default build-fuzz-level/), seeds the corpus with the
# shipped levels and a few small ones, and keeps the corpus between runs. A crash leaves its input
# in that folder as crash-*. Exits 77 (skipped) when clang++-14 is not installed.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build-fuzz-level}
tool=fuzz-level
target=fuzz_level
sources=("$root"/platform/engine/{object,engine,registry,input,events,clip_player,scene_loader,piece_reader,profiler}.cpp
         "$root"/platform/misc/{math,log,random}.cpp "$root"/platform/store/{prefs,file_read,atomic_write}.cpp
         "$root"/platform/render/*.cpp
         "$root"/game/play/{LevelTemplate,ParkingPieces,TaskZonePiece,HazardPieces}.cpp
         "$root"/game/vehicles/{MechanismPieces,PickupPieces}.cpp
         "$root/tests/play_hazards/fuzz_level.cpp")
headers=("$root"/platform/engine/*.h "$root"/game/play/LevelTemplate.h)
extra_seeds=("$root"/content/levels/level*.json)
# The level template names meshes and textures as the renderer does, so the render folder comes
# along; its drawing code is linked, never run, so it is compiled plain.
plain=("$root"/platform/render/{window,renderer,canvas,text,sprites,vehicle_meshes,render_system}.cpp)
read -ra sdl <<<"$(pkg-config --cflags --libs sdl2 fontconfig)"
extra_flags=(-I/usr/include/stb "${sdl[@]}" -lepoxy -lX11)
source "$root/tools/fuzz-lib.sh"
