#!/usr/bin/env bash
# The real program under Xvfb whose root window carries a wide-gamut
# monitor profile (_ICC_PROFILE = colord's Adobe RGB): the screenshot shows
# an sRGB picture's patches as ImageMagick converts them to that monitor
# (tests/data/colour/srgb-patches.adobergb.ppm), and with "ｶﾗｰﾏｯﾁﾝｸﾞ表示"
# off ([COLOR] Display=0) the stored numbers.
# Usage: colour_screen.sh MIRELL_BINARY SET_ROOT_PROFILE SOURCE_DIR [SHOT_DIR].
# Exit 77 = skipped.
set -u
mirell=$(realpath "$1")
setter=$(realpath "$2")
data="$(realpath "$3")/tests/data/colour"
shots=${4:-}
here=$(dirname "$(realpath "$0")")
monitor=/usr/share/color/icc/colord/AdobeRGB1998.icc
for tool in Xvfb xprop import xdotool; do
  command -v "$tool" >/dev/null || { echo "skip: $tool missing"; exit 77; }
done
py=/usr/bin/python3
[ -x "$py" ] || py=$(command -v python3)
"$py" -c 'import numpy' 2>/dev/null || { echo "skip: numpy missing"; exit 77; }
[ -r "$monitor" ] || { echo "skip: $monitor missing (colord-data)"; exit 77; }

. "$(dirname "$0")/xvfb_lib.sh"
# The profile must outlive the helper that sets it: no server reset when
# the last client leaves.
XVFB_ARGS=-noreset start_xvfb 1024x768
"$setter" "$monitor" || { echo "FAIL: cannot set _ICC_PROFILE"; exit 1; }
xprop -root _ICC_PROFILE | grep -q '^_ICC_PROFILE(CARDINAL)' ||
  { echo "FAIL: _ICC_PROFILE is not on the root window"; exit 1; }

# How many screenshot pixels lie within 2 levels of each patch colour (green,
# red, blue at three corners) of the converted reference, then of the
# stored picture.
count() {
  import -window root -depth 8 "$tmp/$1.ppm"
  [ -n "$shots" ] && mkdir -p "$shots" && cp "$tmp/$1.ppm" "$shots/$1.ppm"
  "$py" "$here/patch_counts.py" "$tmp/$1.ppm" "$data/srgb-patches.adobergb.ppm" \
    "$tmp/stored.ppm"
}

run() {  # run NAME INI-TEXT WANT (0: converted, 1: stored): the counts once the window shows
  mkdir -p "$tmp/config-$1" "$tmp/work-$1"
  printf '%s' "$2" >"$tmp/config-$1/Mirell.INI"
  (cd "$tmp/work-$1" && MIRELL_CONFIG_DIR="$tmp/config-$1" XDG_CONFIG_HOME="$tmp/xdg" \
    XDG_DATA_HOME="$tmp/data" QT_QPA_PLATFORM=xcb exec "$mirell" "$data/srgb-patches.bmp") \
    >"$tmp/mirell-$1.log" 2>&1 &
  app_pid=$!
  win=""
  for _ in $(seq 300); do
    win=$(xdotool search --name 'srgb-patches' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "FAIL: no window titled [srgb-patches.bmp]"; cat "$tmp/mirell-$1.log"; exit 1; }
  counts=""
  for _ in $(seq 20); do
    counts=$(count "$1")
    read -r -a n <<<"$counts"
    # Each patch is 96 pixels or more of the 24 × 16 picture at 1.00倍.
    k=$((3 * $3))
    [ "${n[k]}" -ge 90 ] && [ "${n[k+1]}" -ge 90 ] && [ "${n[k+2]}" -ge 90 ] && break
    sleep 0.5
  done
  kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null
  app_pid=""
  echo "$counts"
}

# The stored numbers as a reference picture of their own.
"$py" - "$data/srgb-patches.bmp" "$tmp/stored.ppm" <<'PY'
import sys
from PIL import Image
Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2])
PY

status=0
for mode in on off; do
  if [ $mode = on ]; then ini=""; want=0; else ini=$'[COLOR]\nDisplay=0\n'; want=1; fi
  read -r -a n <<<"$(run $mode "$ini" $want)"
  k=$((3 * want)); o=$((3 - k))
  if [ "${n[k]}" -ge 90 ] && [ "${n[k+1]}" -ge 90 ] && [ "${n[k+2]}" -ge 90 ] &&
    [ "${n[o]}" -lt 90 ] && [ "${n[o+1]}" -lt 90 ] && [ "${n[o+2]}" -lt 90 ]; then
    echo "ok: display conversion $mode: pixels of the converted / stored patches: ${n[*]}"
  else
    echo "FAIL: display conversion $mode: pixels of the converted / stored patches: ${n[*]}"
    status=1
  fi
done
exit $status
