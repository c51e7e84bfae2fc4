#!/usr/bin/env bash
# Makes the TIFF reader's fixtures with independent encoders (libtiff's
# tools and ImageMagick) and, beside each readable one, a reference decode
# NAME.ppm written by ImageMagick. Run from anywhere; writes into this folder.
# The outputs are committed; rerun only to change the set.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sources: a 37×23 colour picture (odd width, not a multiple of 8), its grey
# version and a bilevel one.
convert -size 37x23 -seed 7 plasma:red-blue -depth 8 "$work/src.ppm"
convert "$work/src.ppm" -colorspace gray -depth 8 "$work/src.pgm"
convert "$work/src.pgm" -threshold 50% "$work/src.pbm"
ppm2tiff "$work/src.ppm" "$work/rgb.tif"
ppm2tiff "$work/src.pgm" "$work/grey.tif"
ppm2tiff "$work/src.pbm" "$work/bilevel.tif"

# RGB, both byte orders, every coding the reader knows.
tiffcp -L -c none "$work/rgb.tif" rgb8-le-none.tif
tiffcp -B -c none "$work/rgb.tif" rgb8-be-none.tif
tiffcp -L -c packbits "$work/rgb.tif" rgb8-le-packbits.tif
tiffcp -B -c lzw "$work/rgb.tif" rgb8-be-lzw.tif
tiffcp -L -c lzw:2 "$work/rgb.tif" rgb8-le-lzw-predictor.tif
tiffcp -B -c lzw:2 -r 4 "$work/rgb.tif" rgb8-be-lzw-predictor-6strips.tif
# Two strips whose StripByteCounts are two SHORTs inside the entry.
tiffcp -L -c none -r 12 "$work/rgb.tif" rgb8-2strips-inline-short-counts.tif
# RGB plus an unassociated alpha sample (ExtraSamples 2).
convert "$work/src.ppm" \( "$work/src.pgm" \) -alpha off -compose CopyOpacity -composite \
  -depth 8 -compress none rgba8-extra-sample.tif
tiffcp -c lzw rgba8-extra-sample.tif rgba8-extra-sample-lzw.tif
# ImageMagick's LZW adds Predictor 2, which the reader refuses beside an
# extra sample.
convert "$work/src.ppm" \( "$work/src.pgm" \) -alpha off -compose CopyOpacity -composite \
  -depth 8 -compress lzw refused-rgba8-lzw-predictor.tif
# The same picture behind a 128-byte block (first byte neither "I" nor "M").
{ head -c 128 /dev/zero | tr '\0' 'X'; cat rgb8-le-none.tif; } > rgb8-128-byte-prefix.tif

# Grey and palette.
tiffcp -B -c none "$work/grey.tif" grey8-be-minisblack.tif
tiffcp -L -c lzw:2 "$work/grey.tif" grey8-lzw-predictor.tif
convert "$work/src.pgm" -define quantum:polarity=min-is-white -compress none grey8-miniswhite.tif
convert "$work/src.pgm" -depth 4 -compress none grey4-odd-width.tif
convert "$work/src.pgm" -depth 4 -define quantum:polarity=min-is-white -compress RLE \
  grey4-miniswhite-packbits.tif
convert "$work/src.ppm" -colors 200 -type Palette -compress none palette8.tif
tiffcp -B -c packbits palette8.tif palette8-be-packbits.tif
convert "$work/src.ppm" -colors 16 -type Palette -depth 4 -compress lzw palette4-lzw.tif

# Bilevel: both interpretations, uncompressed and CCITT.
tiffcp -c none "$work/bilevel.tif" bilevel-miniswhite.tif
convert "$work/src.pbm" -compress none bilevel-minisblack.tif
tiffcp -c g3 "$work/bilevel.tif" bilevel-g3-1d.tif
tiffcp -c g3:fill -r 5 "$work/bilevel.tif" bilevel-g3-1d-fill-5strips.tif
# Raw G3 rows (EOL before each row, MSB first) from the single-strip G3 file,
# re-wrapped by fax2tiff as one-dimensional G3 with FillOrder 2.
python3 tiff_tools.py strip bilevel-g3-1d.tif "$work/fax.raw"
fax2tiff -M -5 -X 37 -o bilevel-fax2tiff-g3-lsb.tif "$work/fax.raw"
# Modified Huffman (compression 2): the same rows, each byte-aligned
# without end-of-line codes.
python3 tiff_tools.py mh bilevel-g3-1d.tif bilevel-ccitt-mh.tif

# CMYK (class S); its stored samples go to NAME.cmyk for the test.
convert "$work/src.ppm" -colorspace CMYK -depth 8 -compress none cmyk8.tif
convert cmyk8.tif -depth 8 cmyk:cmyk8.cmyk
# ImageMagick's LZW comes with Predictor 2: differences per ink.
convert cmyk8.tif -compress lzw cmyk8-lzw-predictor.tif

# Refused kinds.
tiffcp -c g4 "$work/bilevel.tif" refused-g4.tif
tiffcp -c g3:2d "$work/bilevel.tif" refused-g3-2d.tif
tiffcp -p separate -c none "$work/rgb.tif" refused-planar.tif
convert "$work/src.ppm" -depth 8 -colorspace YCbCr -compress none refused-ycbcr.tif
tiffcp -c jpeg "$work/rgb.tif" refused-jpeg.tif
tiffcp -c zip "$work/rgb.tif" refused-deflate.tif

# Kinds the own reader refuses and libtiff's RGBA interface reads: tiles,
# 16-bit samples, BigTIFF; and one neither reads (32-bit float samples,
# which the RGBA interface refuses too).
tiffcp -c none -t -w 16 -l 16 "$work/rgb.tif" libtiff-rgb8-tiled.tif
convert "$work/src.ppm" -depth 16 -compress none libtiff-rgb16.tif
tiffcp -8 -c lzw "$work/rgb.tif" libtiff-rgb8-bigtiff.tif
convert "$work/src.ppm" -define quantum:format=floating-point -depth 32 -compress none \
  refused-float32.tif
# A Group 4 file whose coded data is cut to a quarter: libtiff reads what
# is there with a warning.
python3 - <<'PY'
import struct
d = bytearray(open('refused-g4.tif', 'rb').read())
bo = '<' if d[:2] == b'II' else '>'
ifd = struct.unpack(bo + 'I', d[4:8])[0]
n = struct.unpack(bo + 'H', d[ifd:ifd + 2])[0]
for i in range(n):
    e = ifd + 2 + 12 * i
    tag, typ, cnt = struct.unpack(bo + 'HHI', d[e:e + 8])
    if tag == 279 and cnt == 1:
        v = struct.unpack(bo + ('H' if typ == 3 else 'I'), d[e + 8:e + 8 + (2 if typ == 3 else 4)])[0]
        d[e + 8:e + 12] = struct.pack(bo + ('HH' if typ == 3 else 'I'), *((v // 4, 0) if typ == 3 else (v // 4,)))
    if tag == 273 and cnt == 1:
        off = struct.unpack(bo + 'I', d[e + 8:e + 12])[0]
open('refused-g4-data-cut.tif', 'wb').write(bytes(d))
PY

# Reference decodes. RGB: ImageMagick, which drops an alpha sample where
# libtiff's RGBA interface would premultiply by it. Grey, palette, bilevel:
# libtiff's tiff2rgba (ImageMagick 6.9 reads 4-bit min-is-white without
# inverting it, and rounds 16-bit colour maps instead of taking the high byte).
for f in rgb8-*.tif rgba8-*.tif; do
  [[ $f == *prefix* ]] && continue
  convert "$f" -depth 8 "ppm:${f%.tif}.ppm"
done
for f in grey*.tif palette*.tif bilevel-*.tif refused-jpeg.tif refused-ycbcr.tif; do
  tiff2rgba -c none "$f" "$work/rgba.tif"
  convert "$work/rgba.tif" -alpha off -depth 8 "ppm:${f%.tif}.ppm"
done
# Pictures with alpha through libtiff's RGBA interface, composited over
# white by ImageMagick.
tiff2rgba -c none refused-rgba8-lzw-predictor.tif "$work/rgba.tif"
convert "$work/rgba.tif" -background white -alpha remove -depth 8 ppm:refused-rgba8-lzw-predictor.ppm
