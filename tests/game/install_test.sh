#!/usr/bin/env bash
# Installs the game into a temporary prefix and plays the installed copy with the source and build
# folders out of sight: the executable finds its libraries and content beside itself. Also checks
# the desktop entry, the icon and the metainfo (appstreamcli validate).
#   install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
prefix="$out/prefix"
fail() { echo "install test: $*"; exit 1; }
id=org.parkingchallenge.ParkingChallenge

cmake --install "$build" --prefix "$prefix" >"$out/install.log" 2>&1 || { cat "$out/install.log"; fail "cmake --install failed"; }
for f in bin/parking share/parking-challenge/scenes/splash.json share/parking-challenge/levels/level01.json \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/256x256/apps/$id.png; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
runpath=$(readelf -d "$prefix/bin/parking" | grep -E 'RUNPATH|RPATH')
echo "$runpath" | grep -qF '[$ORIGIN/../lib/parking-challenge:$ORIGIN]' || fail "run path: $runpath"
for lib in "$prefix"/bin/parking "$prefix"/lib/parking-challenge/*.so; do
  readelf -d "$lib" | grep -E 'RUNPATH|RPATH' | grep -qF "$build" && fail "$lib has a run path into the build folder"
done
grep -q "^Exec=parking$" "$prefix/share/applications/$id.desktop" || fail "desktop entry: no Exec=parking"
grep -q "^Icon=$id$" "$prefix/share/applications/$id.desktop" || fail "desktop entry: no Icon=$id"
# A PNG of 256 x 256 (width and height are the 4-byte numbers at bytes 16 and 20).
size=$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/256x256/apps/$id.png" | tr -s ' ')
[ "$size" = " 0 0 1 0 0 0 1 0" ] || fail "the icon is not 256x256: $size"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$out/validate" 2>&1 ||
    { cat "$out/validate"; fail "appstreamcli rejects the metainfo"; }
else
  echo "install test: appstreamcli is not installed; the metainfo is not validated"
fi

# The installed copy, with nothing to tell it where things are.
cat >"$out/play.sh" <<PLAY
set -e
export HOME="$out/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset PC_CONTENT_DIR PC_SOURCE_DIR LD_LIBRARY_PATH DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_STATE_HOME
mkdir -p "\$HOME"
cd "\$HOME"
"$prefix/bin/parking" --version
"$prefix/bin/parking" --headless
PLAY
# Out of sight: empty folders mounted over the build and source folders, in a namespace of our own.
hide="mount -t tmpfs none '$build' && mount -t tmpfs none '$src' && [ ! -e '$src/content' ]"
if unshare -rm sh -c "$hide" 2>/dev/null; then
  unshare -rm sh -c "$hide && bash '$out/play.sh'" >"$out/play.log" 2>&1 ||
    { tail -20 "$out/play.log"; fail "the installed game did not play with the source and build folders hidden"; }
  how="with the source and build folders hidden"
else
  # No namespaces here (a locked-down container): the installed copy plays without them.
  bash "$out/play.sh" >"$out/play.log" 2>&1 || { tail -20 "$out/play.log"; fail "the installed game did not play"; }
  how="(the folders could not be hidden here: no user namespaces)"
fi
grep -q "^parking [0-9]" "$out/play.log" || fail "no version line: $(head -3 "$out/play.log")"
grep -q "Level ended: Complete" "$out/play.log" || { tail -20 "$out/play.log"; fail "the installed demo did not finish its level"; }
echo "install test ok: installed in $prefix and played $how"
