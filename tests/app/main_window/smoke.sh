#!/usr/bin/env bash
# Starts the real program under Xvfb with a picture on the command line and
# looks at the screen: the picture's four coloured quarters must appear at
# zoom 1 and, after one zoom-out with the magnify tool, at half size.
# Usage: smoke.sh MIRELL_BINARY SOURCE_DIR. Exit 77 = skipped.
set -u
mirell=$(realpath "$1")
for tool in Xvfb import convert xdotool python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool missing"; exit 77; }
done

. "$(dirname "$0")/xvfb_lib.sh"

# Four 80 × 60 quarters: red, green / blue, yellow.
convert -size 80x60 xc:'#ff0000' xc:'#00ff00' +append "$tmp/top.ppm"
convert -size 80x60 xc:'#0000ff' xc:'#ffff00' +append "$tmp/bottom.ppm"
convert "$tmp/top.ppm" "$tmp/bottom.ppm" -append -type TrueColor BMP3:"$tmp/quarters.bmp"

start_xvfb 1280x1024

mkdir -p "$tmp/config" "$tmp/work" "$tmp/xdg"
export XDG_CONFIG_HOME="$tmp/xdg"
# The work directory of a first start: never the real home's.
export XDG_DATA_HOME="$tmp/data"
(cd "$tmp/work" && MIRELL_CONFIG_DIR="$tmp/config" QT_QPA_PLATFORM=xcb exec "$mirell" "$tmp/quarters.bmp") \
  >"$tmp/mirell.log" 2>&1 &
app_pid=$!

win=""
for _ in $(seq 300); do
  win=$(xdotool search --name 'quarters' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "FAIL: no window titled [quarters.bmp]"; cat "$tmp/mirell.log"; exit 1; }

analyse() {  # screenshot → "count x0 y0 x1 y1" per colour
  import -window root "$tmp/$1.png"
  convert "$tmp/$1.png" "$tmp/$1.ppm"
  python3 - "$tmp/$1.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
px = parts[4]
cols = {'red': (255, 0, 0), 'green': (0, 255, 0), 'blue': (0, 0, 255), 'yellow': (255, 255, 0)}
res = {k: [0, 1 << 30, 1 << 30, -1, -1] for k in cols}
lookup = {v: k for k, v in cols.items()}
for y in range(h):
    row = px[y * w * 3:(y + 1) * w * 3]
    for x in range(w):
        k = lookup.get((row[3 * x], row[3 * x + 1], row[3 * x + 2]))
        if k:
            r = res[k]
            r[0] += 1
            r[1] = min(r[1], x); r[2] = min(r[2], y); r[3] = max(r[3], x); r[4] = max(r[4], y)
for k in ('red', 'green', 'blue', 'yellow'):
    print(k, *res[k])
PY
}

check() {  # name expected-size
  local name=$1 qw=$2 qh=$3
  analyse "$name" >"$tmp/$name.txt"
  python3 - "$tmp/$name.txt" "$qw" "$qh" <<'PY' || { cat "$tmp/$name.txt"; return 1; }
import sys
qw, qh = int(sys.argv[2]), int(sys.argv[3])
r = {l.split()[0]: list(map(int, l.split()[1:])) for l in open(sys.argv[1])}
for k, (n, x0, y0, x1, y1) in r.items():
    assert n == qw * qh, f"{k}: {n} pixels, expected {qw * qh}"
    assert (x1 - x0 + 1, y1 - y0 + 1) == (qw, qh), f"{k}: box {x1 - x0 + 1}x{y1 - y0 + 1}"
assert r['green'][1] == r['red'][3] + 1 and r['green'][2] == r['red'][2], "green not right of red"
assert r['blue'][2] == r['red'][4] + 1 and r['blue'][1] == r['red'][1], "blue not below red"
assert r['yellow'][1] == r['blue'][3] + 1, "yellow not right of blue"
PY
}

# Retries while the machine is busy: the screen catches up, or the test fails.
settle() {  # name qw qh
  for _ in $(seq 20); do
    check "$@" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  check "$@"
}

settle zoom1 80 60 || { echo "FAIL: picture not shown at zoom 1"; exit 1; }
read -r _ _ rx ry _ _ <"$tmp/zoom1.txt"

# Waits (up to 30 s, the machine may be busy) until a command succeeds.
wait_for() {
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# The program's mapped windows: the main window, and a menu while it is open.
shown() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }
menu_open() { [ "$(shown)" -gt "$base" ]; }
menu_closed() { [ "$(shown)" -le "$base" ]; }

# Magnify tool from the 表示 menu by keyboard, then a right click on the
# picture zooms out.
xdotool windowfocus --sync "$win" 2>/dev/null || true
base=$(shown)
xdotool key --window "$win" alt+v
wait_for menu_open || { echo "FAIL: the 表示 menu did not open"; exit 1; }
xdotool key Down Down Down Down Down Return
wait_for menu_closed || { echo "FAIL: the 表示 menu did not close"; exit 1; }
xdotool mousemove $((rx + 85)) $((ry + 65)) click 3
settle zoom_half 40 30 || { echo "FAIL: picture not shown at zoom 1/2"; exit 1; }
echo "ok: picture at zoom 1 and 1/2"

# Without arguments: no picture, the bare title, DropFiles 0 (which the
# view hands on as ListFiles).
kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null
(cd "$tmp/work" && MIRELL_CONFIG_DIR="$tmp/config" QT_QPA_PLATFORM=xcb exec "$mirell") >"$tmp/mirell2.log" 2>&1 &
app_pid=$!
win=""
for _ in $(seq 300); do
  win=$(xdotool search --name '^Mirell for Windows95/NT4.0$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "FAIL: no window titled 'Mirell for Windows95/NT4.0'"; exit 1; }
for _ in $(seq 50); do grep -qx 'ListFiles=0' "$tmp/config/Mirell.INI" && break; sleep 0.1; done
grep -qx 'ListFiles=0' "$tmp/config/Mirell.INI" || { echo "FAIL: the view did not see DropFiles 0"; cat "$tmp/config/Mirell.INI"; exit 1; }
# The first start took the data folder for its side files, not the folder
# it was started in.
grep -q "^CurrentDir=$tmp/data/Mirell\$" "$tmp/config/Mirell.INI" || { echo "FAIL: CurrentDir not the data folder"; exit 1; }
[ -z "$(ls -A "$tmp/work")" ] || { echo "FAIL: side files in the start folder:"; ls -A "$tmp/work"; exit 1; }
echo "ok: empty start"
exit 0
