#!/usr/bin/env bash
# Times ImageMagick once on the work of bench/effects_bench.cpp, on a
# 6000 × 4000 picture held in its own pixel cache (no decoding), writing to
# null: (no encoding). Prints milliseconds per operation; an operation the
# installed resource policy refuses prints its error instead.
set -uo pipefail
IM=${IM:-/usr/bin/convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$IM" -size 6000x4000 plasma:fractal -seed 1 "$work/in.mpc"
run() {
  local label=$1; shift
  local t0 t1
  t0=$(date +%s.%N)
  if ! "$IM" "$work/in.mpc" "$@" null: 2>"$work/err"; then
    printf '%-36s refused: %s\n' "$label" "$(head -c 120 "$work/err")"
    return
  fi
  t1=$(date +%s.%N)
  printf '%-36s %6.0f ms\n' "$label" "$(echo "($t1 - $t0) * 1000" | bc)"
}
run "load only"           
run "-rotate 90"          -rotate 90
run "-resize 50%"         -resize 50%
run "-resize 200%"        -resize 200%
run "-scale 50%"          -scale 50%
run "-scale 200%"         -scale 200%
run "-scale 12.5% -scale 800% (mosaic)" -scale 12.5% -scale 800%
run "+noise Uniform"      +noise Uniform

# libvips, when installed: the same picture as a memory-mapped .v file; its
# output is a .v file in the same folder (raw pixels), the nearest it has to
# writing nowhere.
if command -v vips >/dev/null; then
  "$IM" "$work/in.mpc" -depth 8 "$work/in.ppm"
  vips copy "$work/in.ppm" "$work/in.v"
  vrun() {
    local label=$1; shift
    local t0 t1
    t0=$(date +%s.%N)
    if ! vips "$@" 2>"$work/err"; then
      printf '%-36s refused: %s\n' "$label" "$(head -c 120 "$work/err")"
      return
    fi
    t1=$(date +%s.%N)
    printf '%-36s %6.0f ms\n' "$label" "$(echo "($t1 - $t0) * 1000" | bc)"
    rm -f "$work/out.v"
  }
  vrun "vips copy (read + write only)" copy "$work/in.v" "$work/out.v"
  vrun "vips rot d90" rot "$work/in.v" "$work/out.v" d90
  vrun "vips resize 0.5" resize "$work/in.v" "$work/out.v" 0.5
  vrun "vips resize 2" resize "$work/in.v" "$work/out.v" 2
fi
