#!/usr/bin/env bash
# Starts the real program (offscreen) with FIFOs in the place of every side
# file of its configured work folder, and once more with Mirell.INI itself a
# FIFO: each time it must come through its start-up to the window (it
# writes the window's placement) without waiting on any FIFO, and leave
# every FIFO as it was.
# Usage: fifo_side_files.sh MIRELL_BINARY
set -u
mirell=$(realpath "$1")
. "$(dirname "$0")/xvfb_lib.sh"

side="Current.tmp PRINTER.INF PRNOUT.INF CALENDER.INF Schedule.INF REPORT.INF STRING.INF FLIST.INF CFLIST.INF ListImage.BMP"
printf 'BM' >"$tmp/pic.bmp"  # a broken picture: one message, then the window

start() {  # config-folder → the program's pid in $app_pid
  (cd "$tmp" && MIRELL_CONFIG_DIR="$1" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/xdg" \
    QT_QPA_PLATFORM=offscreen exec "$mirell" "$tmp/pic.bmp") >"$tmp/mirell.log" 2>&1 &
  app_pid=$!
}
stop() {
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
fifos_intact() {  # folder names...
  local dir=$1
  shift
  for f in "$@"; do
    [ -p "$dir/$f" ] || { echo "FAIL: $dir/$f is no longer a FIFO"; return 1; }
  done
}

# 1. The side files of the configured work folder.
mkdir -p "$tmp/config" "$tmp/work"
printf '[DIRECTORY]\nCurrentDir=%s\n' "$tmp/work" >"$tmp/config/Mirell.INI"
for f in $side; do mkfifo "$tmp/work/$f"; done
start "$tmp/config"
for _ in $(seq 200); do
  grep -q '^Width0=' "$tmp/config/Mirell.INI" 2>/dev/null && break
  sleep 0.1
done
grep -q '^Width0=' "$tmp/config/Mirell.INI" || {
  echo "FAIL: no window after 20 s with FIFO side files"; cat "$tmp/mirell.log"; exit 1; }
kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: the program ended"; cat "$tmp/mirell.log"; exit 1; }
stop
fifos_intact "$tmp/work" $side || exit 1

# 2. Mirell.INI a FIFO: no setting can be read or kept, and the program
# still starts (its start-up writes into the data folder).
mkdir -p "$tmp/fifo-config"
mkfifo "$tmp/fifo-config/Mirell.INI"
start "$tmp/fifo-config"
for _ in $(seq 100); do
  [ -d "$tmp/data/Mirell" ] && break
  sleep 0.1
done
sleep 2
kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: the program ended"; cat "$tmp/mirell.log"; exit 1; }
# Waiting on the FIFO would show as the open or read of it in the stack.
if grep -q 'pipe\|fifo' "/proc/$app_pid/wchan" 2>/dev/null; then
  echo "FAIL: waits on a FIFO ($(cat "/proc/$app_pid/wchan"))"; exit 1
fi
stop
fifos_intact "$tmp/fifo-config" Mirell.INI || exit 1
echo "ok"
