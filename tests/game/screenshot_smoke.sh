#!/usr/bin/env bash
# The game in a real window under Xvfb: play the title screen, then a level driven by the autopilot,
# saving screenshots; each must be a PNG of the window's size with more than a few colours.
set -euo pipefail
game=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: skipped"; exit 77; }
run() { xvfb-run -a -s "-screen 0 1280x720x24" "$game" --data-dir "$out/data" "$@"; }
run --screenshot "$out/menu.png" --frames 90 --log-startup 2>"$out/menu.log"
# Asked for, the startup times come as one line: the window, then the first frame on screen.
grep -cE '^Startup: window open after [0-9.]+ s, first frame [0-9.]+ s after the window, [0-9.]+ s after the process started$' "$out/menu.log" | grep -qx 1 ||
  { echo "no single startup line:"; cat "$out/menu.log"; exit 1; }
cat > "$out/level.json" <<JSON
{"scene": "Game Play", "frames": 200, "events": [
  {"at": 0.2, "autopilot": true},
  {"at": 2.5, "screenshot": "$out/level.png"}]}
JSON
run --script "$out/level.json" 2>"$out/level.log"
! grep -q '^Startup:' "$out/level.log" || { echo "startup line without --log-startup"; exit 1; }
for f in menu level; do
  python3 - "$out/$f.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
w, h = struct.unpack('>II', data[16:24])
assert (w, h) == (1280, 720), f'size {w}x{h}'
# Decode the image data (8-bit RGB or RGBA, no interlace) and count distinct colours on a grid.
pos, idat, ctype = 8, b'', data[25]
while pos < len(data):
    n = struct.unpack('>I', data[pos:pos + 4])[0]
    kind = data[pos + 4:pos + 8]
    if kind == b'IDAT':
        idat += data[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(idat)
bpp = 4 if ctype == 6 else 3
stride = w * bpp + 1
rows, prev = [], bytearray(w * bpp)
for y in range(h):
    f, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
    for i in range(len(line)):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    prev = line
colours = {rows[y][x * bpp:x * bpp + 3] for y in range(0, h, 24) for x in range(0, w, 24)}
assert len(colours) > 20, f'only {len(colours)} colours: nothing was drawn'
print(sys.argv[1].rsplit('/', 1)[1], w, 'x', h, len(colours), 'colours')
PY
done
