#!/bin/sh
# Small seeds for the catalogue cell targets: a cell-size byte, then a tiny
# picture made by ImageMagick, so that most runs stay on the reduced-read
# paths instead of decoding a large picture. Run from the repository root.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
seed() { # target cell-byte name imagemagick-args...
  target=$1 cell=$2 name=$3
  shift 3
  convert "$@" "$tmp/$name"
  { printf "\\$(printf '%03o' "$cell")"; cat "$tmp/$name"; } > "fuzz/corpus/$target/small_$name"
}
seed catalogue_cell 24 a.jpg -size 40x24 plasma:fractal -quality 80
seed catalogue_cell 8 b.jpg -size 9x31 gradient:red-blue -sampling-factor 2x2 -quality 60
seed catalogue_cell 120 c.jpg -size 64x48 plasma:fractal -interlace JPEG -quality 70
seed catalogue_cell_bmp 16 a.bmp -size 33x17 plasma:fractal -type TrueColor
seed catalogue_cell_bmp 40 b.bmp -size 70x20 gradient:green-yellow -type TrueColor
seed catalogue_cell_bmp 8 c.bmp -size 12x9 plasma:fractal -colors 16 -type Palette
seed catalogue_cell_tga 16 a.tga -size 35x18 plasma:fractal
seed catalogue_cell_tga 30 b.tga -size 64x8 gradient:red-black -compress RLE
