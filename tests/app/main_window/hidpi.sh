#!/usr/bin/env bash
# The real program under Xvfb on a screen scaled by two (QT_SCALE_FACTOR=2)
# and, for comparison, unscaled: a checkerboard of single pixels shown at
# 1.00倍 must reach the screenshot as single pixels, not as 2 × 2 blocks.
# Usage: hidpi.sh MIRELL_BINARY. Exit 77 = skipped.
set -u
mirell=$(realpath "$1")
for tool in Xvfb import xdotool python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool missing"; exit 77; }
done
# The system's Python, which has Debian's numpy (a Python of one's own may not).
py=/usr/bin/python3
[ -x "$py" ] || py=$(command -v python3)
"$py" -c 'import numpy' 2>/dev/null || { echo "skip: numpy missing"; exit 77; }

. "$(dirname "$0")/xvfb_lib.sh"

# 64 × 64 pixels, black and white by turns, as a 24-bit BMP.
"$py" - "$tmp/checker.bmp" <<'PY'
import struct, sys
w = h = 64
row = bytearray()
rows = []
for y in range(h):
    r = bytearray()
    for x in range(w):
        v = 255 if (x + y) % 2 else 0
        r += bytes((v, v, v))
    rows.append(bytes(r))
pixels = b''.join(reversed(rows))
head = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], 'wb').write(head + info + pixels)
PY

start_xvfb 1024x768

# The single-pixel squares of the screenshot: how many points differ from
# their right and lower neighbours in black and white, and the box they span.
count() {
  import -window root -depth 8 "$tmp/$1.ppm"
  "$py" - "$tmp/$1.ppm" <<'PY'
import sys
import numpy as np
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
px = np.frombuffer(parts[4], dtype=np.uint8, count=w * h * 3).reshape(h, w, 3).astype(int)
grey = np.where((px[:, :, 0] == px[:, :, 1]) & (px[:, :, 1] == px[:, :, 2]) &
                ((px[:, :, 0] == 0) | (px[:, :, 0] == 255)), px[:, :, 0], -1000)
here = grey[:-1, :-1]
hit = (here >= 0) & (grey[:-1, 1:] == 255 - here) & (grey[1:, :-1] == 255 - here)
ys, xs = np.nonzero(hit)
n = len(xs)
x0, x1 = (xs.min(), xs.max()) if n else (0, -1)
y0, y1 = (ys.min(), ys.max()) if n else (0, -1)
print(n, x1 - x0 + 1, y1 - y0 + 1)
PY
}

for scale in 1 2; do
  mkdir -p "$tmp/config$scale" "$tmp/work$scale"
  (cd "$tmp/work$scale" && MIRELL_CONFIG_DIR="$tmp/config$scale" XDG_CONFIG_HOME="$tmp/xdg" XDG_DATA_HOME="$tmp/data" \
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale exec "$mirell" "$tmp/checker.bmp") \
    >"$tmp/mirell$scale.log" 2>&1 &
  app_pid=$!
  win=""
  for _ in $(seq 300); do
    win=$(xdotool search --name 'checker' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "FAIL: no window titled [checker.bmp]"; cat "$tmp/mirell$scale.log"; exit 1; }
  ok=""
  for _ in $(seq 20); do
    read -r n bw bh < <(count "shot$scale")
    # At least the 63 × 63 points of the picture whose neighbours are their
    # opposite, densely (2 × 2 blocks give one a block, spread over 128 × 128);
    # the black frame around a centred picture may add its edge.
    if [ "$n" -ge 3969 ] && [ "$bw" -ge 63 ] && [ "$bw" -le 65 ] && [ "$bh" -ge 63 ] &&
      [ "$bh" -le 65 ] && [ $((n * 100)) -ge $((bw * bh * 90)) ]; then ok=1; break; fi
    sleep 0.5
  done
  [ -n "$ok" ] || { echo "FAIL: scale $scale: $n single-pixel squares spanning ${bw}x${bh}"; exit 1; }
  echo "ok: scale $scale: the checkerboard is single pixels"
  kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null
  app_pid=""
done
exit 0
