#!/usr/bin/env bash
# Runs the window-stacking test program under Xvfb with Openbox as the
# window manager, so that the order of the windows is a real window
# manager's. The screenshots it takes stay in SHOTS_DIR when given.
# Usage: stacking.sh TEST_BINARY [SHOTS_DIR]. Exit 77 = skipped.
set -u
test_bin=$(realpath "$1")
shots=${2:-}
for tool in Xvfb openbox xprop xdotool import; do
  command -v "$tool" >/dev/null || { echo "skip: $tool missing"; exit 77; }
done

tmp=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "skip: Xvfb did not start"; exit 77; }
export DISPLAY=":$(cat "$tmp/display")"

mkdir -p "$tmp/xdg-config" "$tmp/xdg-data"
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/xdg-config" XDG_DATA_HOME="$tmp/xdg-data"
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  { echo "skip: openbox did not start"; cat "$tmp/openbox.log"; exit 77; }

if [ -n "$shots" ]; then mkdir -p "$shots"; export MIRELL_SHOTS=$(realpath "$shots"); fi
QT_QPA_PLATFORM=xcb "$test_bin"
