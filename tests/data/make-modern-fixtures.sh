#!/usr/bin/env bash
# Regenerates the PNG, WebP, HEIF/AVIF and orientation fixtures with
# independent encoders (ImageMagick, netpbm, pngcrush, cwebp, heif-enc,
# cjpeg, exiftool, libtiff's tiffset) and the reference pixels of
# independent decoders (pngtopnm, dwebp, heif-convert, djpeg + pamflip).
# Run from anywhere; writes into png/, webp/, heif/ and orientation/ here.
# The outputs are committed, so the tests need none of these tools.
#
# Reference files NAME.ref.ppm / .pgm keep the decoder's own sample depth
# (16-bit PNGs give maxval 65535, 2-bit grey maxval 3); the tests bring
# them to 8 bits by the readers' rule (high byte, or v·255/maxval).
# Pictures with alpha are referenced composited over white by the
# independent decoder: pngtopnm -mix -background=white.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Sources: a 37 × 23 fractal photo (odd size: spare columns and rows in the
# record), its grey version, a ramp alpha and a 50-colour version.
convert -size 37x23 -seed 7 plasma:fractal -depth 8 "$tmp/photo.ppm"
ppmtopgm "$tmp/photo.ppm" > "$tmp/photo.pgm"
convert -size 23x37 gradient:white-black -rotate 90 -depth 8 "$tmp/alpha.pgm"
convert "$tmp/photo.ppm" "$tmp/alpha.pgm" -alpha off -compose CopyOpacity -composite \
  -depth 8 "PNG32:$tmp/rgba8.png"
convert "$tmp/photo.ppm" -dither None -colors 50 -depth 8 "$tmp/photo50.ppm"

# --- PNG -----------------------------------------------------------------
cd png
convert "$tmp/photo.ppm" PNG24:rgb8-im.png
convert "$tmp/photo.ppm" -interlace PNG PNG24:rgb8-adam7-im.png
cp "$tmp/rgba8.png" rgba8-im.png
convert "$tmp/rgba8.png" -interlace PNG PNG32:rgba8-adam7-im.png
# True 16-bit samples (low byte not a copy of the high one) for the
# reduction to 8 bits.
convert -size 37x23 -seed 7 plasma:fractal -depth 16 PNG48:rgb16-im.png
convert rgb16-im.png -colorspace gray -depth 16 -define png:color-type=0 grey16-deep-im.png
convert "$tmp/rgba8.png" -depth 16 PNG64:rgba16-im.png
for d in 1 2 4 8 16; do
  convert "$tmp/photo.pgm" -depth "$d" -define png:color-type=0 -define png:bit-depth="$d" \
    "grey$d-im.png"
done
convert "$tmp/photo.pgm" "$tmp/alpha.pgm" -alpha off -compose CopyOpacity -composite \
  -define png:color-type=4 -depth 8 greyalpha8-im.png
# Palette with a tRNS chunk: one colour made transparent.
convert "$tmp/photo50.ppm" -transparent "$(convert "$tmp/photo50.ppm" -format '%[pixel:p{0,0}]' info:)" \
  PNG8:palette-trns-im.png
# netpbm's own encoder: grey with a tRNS grey level; pngcrush's re-coding
# (its own filters and zlib settings) of the palette file; ImageMagick's
# Adam7 palette file.
pnmtopng -transparent =rgb:80/80/80 "$tmp/photo.pgm" > grey8-trns-netpbm.png 2>/dev/null \
  || pnmtopng "$tmp/photo.pgm" > grey8-trns-netpbm.png
pngcrush -q -m 113 palette-trns-im.png palette-trns-pngcrush.png
convert "$tmp/photo50.ppm" -transparent "$(convert "$tmp/photo50.ppm" -format '%[pixel:p{0,0}]' info:)" \
  -interlace PNG PNG8:palette-trns-adam7-im.png
for f in *.png; do
  case "$f" in
    rgba*|greyalpha*|*trns*) pngtopnm -mix -background=white "$f" > "${f%.png}.ref.pnm" ;;
    *) pngtopnm "$f" > "${f%.png}.ref.pnm" ;;
  esac
done
cd ..

# --- WebP ----------------------------------------------------------------
cd webp
convert "$tmp/photo.ppm" PNG24:"$tmp/photo.png"
cwebp -quiet -q 80 "$tmp/photo.png" -o lossy-cwebp.webp
cwebp -quiet -lossless "$tmp/photo.png" -o lossless-cwebp.webp
cwebp -quiet -q 80 -exact "$tmp/rgba8.png" -o alpha-lossy-cwebp.webp
cwebp -quiet -lossless -exact "$tmp/rgba8.png" -o alpha-lossless-cwebp.webp
for f in *.webp; do
  dwebp -quiet "$f" -o "$tmp/d.png"
  pngtopnm -mix -background=white "$tmp/d.png" > "${f%.webp}.ref.pnm"
done
cd ..

# --- HEIF / AVIF ---------------------------------------------------------
# heif-enc's AV1 path (libaom 3.6) aborts on 4:2:0 and 4:4:4 here; 4:2:2
# encodes.
cd heif
convert "$tmp/photo.ppm" -depth 8 PNG24:"$tmp/photo8.png"
heif-enc -q 90 "$tmp/photo8.png" -o photo-heifenc.heic >/dev/null
heif-enc -q 90 "$tmp/rgba8.png" -o alpha-heifenc.heic >/dev/null
heif-enc -A -p chroma=422 -q 90 "$tmp/photo8.png" -o photo-heifenc.avif >/dev/null
for f in *.heic *.avif; do
  heif-convert --quiet "$f" "$tmp/d.png" >/dev/null
  pngtopnm -mix -background=white "$tmp/d.png" > "${f%.*}-${f##*.}.ref.pnm"
done
cd ..

# --- Orientation -----------------------------------------------------------
# One upright 40 × 24 picture (its corners differ, so every wrong turn
# shows), stored eight ways: the pixels turned by the inverse of each
# orientation and the tag saying how to turn them back. JPEG: cjpeg at
# quality 100 4:4:4, EXIF Orientation by exiftool; reference: djpeg of the
# stored pixels turned by pamflip as the value says. TIFF: uncompressed by
# ImageMagick, tag 274 by tiffset; reference: the upright picture itself.
cd orientation
convert -size 40x24 -seed 11 plasma:fractal \( -size 10x6 xc:red \) -geometry +0+0 -composite \
  \( -size 6x4 xc:blue \) -geometry +34+20 -composite -depth 8 upright.ppm
store=("" "" "-flop" "-rotate 180" "-flip" "-transpose" "-rotate 270" "-transverse" "-rotate 90")
back=("" "-null" "-lr" "-r180" "-tb" "-xy" "-r270" "-xy -r180" "-r90")
for n in 1 2 3 4 5 6 7 8; do
  # shellcheck disable=SC2086
  convert upright.ppm ${store[$n]} -depth 8 "$tmp/stored.ppm"
  cjpeg -quality 100 -sample 1x1 "$tmp/stored.ppm" > "exif-$n.jpg"
  exiftool -q -overwrite_original -n -Orientation="$n" "exif-$n.jpg"
  flips=(${back[$n]})
  djpeg "exif-$n.jpg" > "$tmp/d.ppm"
  for op in "${flips[@]}"; do pamflip "$op" "$tmp/d.ppm" > "$tmp/e.ppm"; mv "$tmp/e.ppm" "$tmp/d.ppm"; done
  cp "$tmp/d.ppm" "exif-$n.ref.ppm"
  convert "$tmp/stored.ppm" -compress none "tiff-$n.tif"
  tiffset -s 274 "$n" "tiff-$n.tif"
done
# Deflate copies (tag kept): read through libtiff, turned the same way.
for n in 5 6 7; do tiffcp -c zip "tiff-$n.tif" "tiff-$n-deflate.tif"; done
# The stored pixels of orientation 6 as they are, for the key that turns
# the turning off.
djpeg exif-6.jpg > exif-6.stored.ppm
cd ..

# --- Decompression bombs and cut files ----------------------------------
# Hand-made (Python's zlib for the CRCs): a 100-byte-class PNG declaring
# 100000 × 100000 and one declaring 10000 × 10000 grey (far more rows than
# deflate can pack into its few bytes); a WebP whose VP8X canvas declares
# 100000 × 100000; a HEIC whose image spatial extents do.
python3 - <<'PY'
import struct, zlib
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
def png(w, h, depth, ctype):
    ihdr = struct.pack('>IIBBBBB', w, h, depth, ctype, 0, 0, 0)
    idat = zlib.compress(b'\0' * 64)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', idat) + chunk(b'IEND', b'')
open('png/bomb-100000x100000.png', 'wb').write(png(100000, 100000, 8, 2))
open('png/bomb-10000x10000-grey1.png', 'wb').write(png(10000, 10000, 1, 0))
# VP8X: flags, 24-bit canvas width − 1 and height − 1, then a tiny VP8L.
vp8x = struct.pack('<I', 0) + (100000 - 1).to_bytes(3, 'little') + (100000 - 1).to_bytes(3, 'little')
body = b'WEBP' + b'VP8X' + struct.pack('<I', len(vp8x)) + vp8x + b'VP8L' + struct.pack('<I', 5) + b'\x2f\0\0\0\0' + b'\0'
open('webp/bomb-vp8x-100000x100000.webp', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
# heif-enc's HEIC with every ispe box saying 100000 × 100000.
d = bytearray(open('heif/photo-heifenc.heic', 'rb').read())
i = d.find(b'ispe')
while i >= 0:
    d[i + 8:i + 16] = struct.pack('>II', 100000, 100000)
    i = d.find(b'ispe', i + 4)
open('heif/bomb-ispe-100000x100000.heic', 'wb').write(bytes(d))
PY
# The first half of a PNG and of a WebP: the rows they hold. pngcrush
# splits the PNG's data into 2 KiB IDAT chunks, so that whole chunks come
# before the cut; the reference is pngtopnm of the whole file.
convert -size 120x80 -seed 5 plasma:fractal -depth 8 PNG24:"$tmp/one-idat.png"
pngcrush -q -max 2048 "$tmp/one-idat.png" "$tmp/big.png"
head -c "$(( $(stat -c %s "$tmp/big.png") / 2 ))" "$tmp/big.png" > png/rgb8-120x80-cut-in-half.png
pngtopnm "$tmp/big.png" > png/rgb8-120x80-cut-in-half.ref.pnm
# The WebP is lossy (its rows come out macroblock row by macroblock row as
# data arrives) and cut at 60 %; the reference is dwebp of the whole file.
cwebp -quiet -q 80 "$tmp/big.png" -o "$tmp/big.webp"
head -c "$(( $(stat -c %s "$tmp/big.webp") * 6 / 10 ))" "$tmp/big.webp" > webp/lossy-120x80-cut-at-60-percent.webp
dwebp -quiet "$tmp/big.webp" -o "$tmp/d.png"
pngtopnm "$tmp/d.png" > webp/lossy-120x80-cut-at-60-percent.ref.pnm
