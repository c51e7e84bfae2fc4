#!/usr/bin/env bash
# The monitor profile the desktop gives, and its changes while a picture is
# shown, with the real program under Xvfb:
#  1. colord (a stand-in on a private bus, fake_colord.py, taken as the
#     system bus) names colord's Adobe RGB profile for the screen's device
#     while the root window's _ICC_PROFILE is sRGB: the screenshot shows an
#     sRGB picture's patches as ImageMagick converts them to Adobe RGB
#     (colord's file wins over the atom); colord then makes sRGB the
#     device's profile and signals it: the stored numbers are shown.
#  2. colord has no profile for the device and _ICC_PROFILE is sRGB: the
#     stored numbers; the atom is set to Adobe RGB while the picture is
#     shown: the converted colours; back to sRGB: the stored numbers again.
# Usage: colour_monitor.sh MIRELL_BINARY SET_ROOT_PROFILE SOURCE_DIR [SHOT_DIR].
# Exit 77 = skipped.
set -u
mirell=$(realpath "$1")
setter=$(realpath "$2")
data="$(realpath "$3")/tests/data/colour"
shots=${4:-}
here=$(dirname "$(realpath "$0")")
wide=/usr/share/color/icc/colord/AdobeRGB1998.icc
srgb=/usr/share/color/icc/colord/sRGB.icc
for tool in Xvfb import xdotool dbus-daemon dbus-send; do
  command -v "$tool" >/dev/null || { echo "skip: $tool missing"; exit 77; }
done
py=/usr/bin/python3
[ -x "$py" ] || py=$(command -v python3)
"$py" -c 'import numpy, dbus, gi' 2>/dev/null || { echo "skip: numpy, python3-dbus or python3-gi missing"; exit 77; }
for f in "$wide" "$srgb"; do [ -r "$f" ] || { echo "skip: $f missing (colord-data)"; exit 77; }; done

. "$here/xvfb_lib.sh"
bus_pid=""
colord_pid=""
stop_services() {
  [ -n "$colord_pid" ] && kill "$colord_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  cleanup
}
trap stop_services EXIT
XVFB_ARGS=-noreset start_xvfb 1024x768

dbus-daemon --session --nofork --print-address=3 3>"$tmp/bus" 2>"$tmp/bus.log" &
bus_pid=$!
for _ in $(seq 50); do [ -s "$tmp/bus" ] && break; sleep 0.1; done
bus=$(head -1 "$tmp/bus")
[ -n "$bus" ] || { echo "skip: no private bus"; exit 77; }

# start_colord PROFILE: the stand-in, once its name is owned.
start_colord() {
  [ -n "$colord_pid" ] && kill "$colord_pid" 2>/dev/null && wait "$colord_pid" 2>/dev/null
  : >"$tmp/colord.log"
  "$py" "$here/fake_colord.py" "$bus" "$tmp/colord.log" "$1" 2>"$tmp/colord.err" &
  colord_pid=$!
  for _ in $(seq 100); do grep -q '^ready$' "$tmp/colord.log" && return 0; sleep 0.1; done
  echo "FAIL: the colord stand-in did not start"; cat "$tmp/colord.err"; exit 1
}
colord_set() {
  dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.ColorManager \
    /org/freedesktop/ColorManager test.FakeColord.SetProfile "string:$1" >/dev/null ||
    { echo "FAIL: cannot change the stand-in's profile"; exit 1; }
}
atom_set() { "$setter" "$1" || { echo "FAIL: cannot set _ICC_PROFILE"; exit 1; }; }

"$py" - "$data/srgb-patches.bmp" "$tmp/stored.ppm" <<'PY'
import sys
from PIL import Image
Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2])
PY

shot=0
counts=""
# shows converted|stored: waits until the screenshot shows each patch
# colour of that reference over 90 pixels or more (a patch is 96 or more of
# the 24 × 16 picture at 1.00倍) and the other reference's under 90.
shows() {
  local k o n
  if [ "$1" = converted ]; then k=0; o=3; else k=3; o=0; fi
  for _ in $(seq 40); do
    shot=$((shot + 1))
    import -window root -depth 8 "$tmp/shot.ppm"
    [ -n "$shots" ] && mkdir -p "$shots" && cp "$tmp/shot.ppm" "$shots/monitor-$shot.ppm"
    counts=$("$py" "$here/patch_counts.py" "$tmp/shot.ppm" "$data/srgb-patches.adobergb.ppm" \
      "$tmp/stored.ppm")
    read -r -a n <<<"$counts"
    [ "${n[k]}" -ge 90 ] && [ "${n[k+1]}" -ge 90 ] && [ "${n[k+2]}" -ge 90 ] &&
      [ "${n[o]}" -lt 90 ] && [ "${n[o+1]}" -lt 90 ] && [ "${n[o+2]}" -lt 90 ] && return 0
    sleep 0.25
  done
  return 1
}
status=0
check() {  # check WHAT converted|stored
  if shows "$2"; then
    echo "ok: $1: $2 (pixels of the converted / stored patches: $counts)"
  else
    echo "FAIL: $1: not $2 (pixels of the converted / stored patches: $counts)"
    status=1
  fi
}

start_mirell() {
  mkdir -p "$tmp/config-$1" "$tmp/work-$1"
  (cd "$tmp/work-$1" && MIRELL_CONFIG_DIR="$tmp/config-$1" XDG_CONFIG_HOME="$tmp/xdg" \
    XDG_DATA_HOME="$tmp/data" DBUS_SYSTEM_BUS_ADDRESS="$bus" DBUS_SESSION_BUS_ADDRESS="$bus" \
    QT_QPA_PLATFORM=xcb exec "$mirell" "$data/srgb-patches.bmp") >"$tmp/mirell-$1.log" 2>&1 &
  app_pid=$!
  local win=""
  for _ in $(seq 300); do
    win=$(xdotool search --name 'srgb-patches' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "FAIL: no window titled [srgb-patches.bmp]"; cat "$tmp/mirell-$1.log"; exit 1; }
}
stop_mirell() {
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

# 1. colord's profile, and its change.
atom_set "$srgb"
start_colord "$wide"
start_mirell colord
check "colord names Adobe RGB, the atom sRGB" converted
grep -qx 'XRANDR_name=.\+' "$tmp/colord.log" ||
  { echo "FAIL: the screen's device was not asked for by its XRANDR_name"; cat "$tmp/colord.log"; status=1; }
colord_set "$srgb"
check "colord made sRGB the device's profile" stored
colord_set "$wide"
check "colord made Adobe RGB the device's profile again" converted
stop_mirell

# 2. The root window's profile, and its change.
start_colord ""
start_mirell atom
check "colord has no profile, the atom is sRGB" stored
atom_set "$wide"
check "the atom was set to Adobe RGB" converted
atom_set "$srgb"
check "the atom was set back to sRGB" stored
stop_mirell
exit $status
