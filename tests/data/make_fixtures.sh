#!/usr/bin/env bash
# Rebuilds the BMP reader fixtures in tests/data/bmp from small source
# pictures, with independent encoders (ImageMagick 6 `convert`, netpbm
# `ppmtobmp`). Files no encoder writes (rows without fill bytes, a height of
# 0, top-down rows, bit fields marked as plain) are derived from encoder
# output by patching header bytes or rows with python3, as noted per file.
#
# Each fixture is checked against a reference PPM (P6, maxval 255):
# src_*.ppm for lossless encodings, ImageMagick's own decoding (ref_*.ppm)
# for the 16-bit ones.
#
# Needs: imagemagick, netpbm, python3. Run from anywhere; output is
# deterministic for a given ImageMagick/netpbm version.
set -euo pipefail
cd "$(dirname "$0")/bmp"

# --- sources ---------------------------------------------------------------
python3 - <<'PY'
def ppm(name, w, h, fn):
    px = bytearray()
    for y in range(h):
        for x in range(w):
            px += bytes(fn(x, y))
    open(name, 'wb').write(b'P6\n%d %d\n255\n' % (w, h) + px)

# 12 colours, 9 x 5: fits a 4-bit table; width 9 gives rows that need fill.
pal = [(0,0,0),(255,255,255),(255,0,0),(0,255,0),(0,0,255),(255,255,0),
       (0,255,255),(255,0,255),(128,64,32),(32,128,200),(200,100,150),(17,34,51)]
ppm('src_pal9x5.ppm', 9, 5, lambda x, y: pal[(x + 3 * y) % 12])
# 5 x 3 paletted: 8-bit rows of 8 bytes, three spare buffer columns.
ppm('src_pal5x3.ppm', 5, 3, lambda x, y: pal[2 + (x + y) % 5])
# Full colour, 7 x 5 (rows of 21 bytes: fill 3) and 10 x 10.
ppm('src_rgb7x5.ppm', 7, 5, lambda x, y: ((x * 37 + y * 11) % 256, (y * 53 + 7) % 256, (x * y * 19 + 90) % 256))
ppm('src_rgb10x10.ppm', 10, 10, lambda x, y: ((x * 25) % 256, (y * 25) % 256, (x * 7 + y * 13) % 256))
# Every 8-bit value in every channel, for the 16-bit widening: 64 x 12.
ppm('src_ramp64x12.ppm', 64, 12, lambda x, y: ((x * 4 + y) % 256, (255 - x * 4 - y) % 256, (x * 16 + y * 21) % 256))
PY

# --- encoder output ----------------------------------------------------------
ppmtobmp -windows -bpp 8 src_pal9x5.ppm > pal8_w9_netpbm.bmp 2>/dev/null
ppmtobmp -windows -bpp 4 src_pal9x5.ppm > pal4_w9_rows8_netpbm.bmp 2>/dev/null
ppmtobmp -os2 -bpp 8 src_pal9x5.ppm > os2_core12_pal8_netpbm.bmp 2>/dev/null
ppmtobmp -windows -bpp 8 src_pal5x3.ppm > pal8_w5_spare_cols_netpbm.bmp 2>/dev/null
convert src_pal5x3.ppm -type palette BMP3:pal4_w5_clrused16_im.bmp
convert src_pal9x5.ppm -type palette -compress RLE BMP3:rle8_im.bmp
convert src_rgb7x5.ppm -type truecolor BMP3:rgb24_w7_fill_im.bmp
convert src_rgb10x10.ppm -density 300 -units PixelsPerInch -type truecolor BMP3:rgb24_300dpi_im.bmp
convert src_rgb7x5.ppm -type truecolor BMP2:os2_core12_rgb24_im.bmp
convert src_rgb7x5.ppm -type truecolor BMP:v5_header124_rgb24_im.bmp
convert src_ramp64x12.ppm -define bmp:subtype=RGB555 BMP:rgb555_bitfields_im.bmp
convert src_ramp64x12.ppm -define bmp:subtype=RGB565 BMP:rgb565_bitfields_im.bmp
# BMP3 with 16 bits: marked as bit fields but stores no masks (default 5-5-5).
convert src_ramp64x12.ppm -define bmp:subtype=RGB555 BMP3:rgb555_bitfields_nomasks_im.bmp
convert src_rgb7x5.ppm -alpha on BMP:argb32_bitfields_im.bmp
convert src_rgb7x5.ppm -alpha on -define bmp3:alpha=true BMP3:rgb32_plain_im.bmp
convert src_pal9x5.ppm -threshold 50% -type bilevel BMP3:mono1_refused_im.bmp

# ImageMagick's own decoding of the 16-bit files is their reference. (It reads
# the file without masks as black; the 5-5-5 reference stands for it.)
for f in rgb555_bitfields_im rgb565_bitfields_im; do
  convert "$f.bmp" -depth 8 "ref_$f.ppm"
done

# --- derived -----------------------------------------------------------------
python3 - <<'PY'
import struct

def load(name):
    return bytearray(open(name, 'rb').read())

def put32(d, off, v, signed=False):
    d[off:off + 4] = struct.pack('<i' if signed else '<I', v)

# 16-bit plain (compression 0): the no-masks file with its marking removed.
d = load('rgb555_bitfields_nomasks_im.bmp'); put32(d, 30, 0)
open('rgb555_plain.bmp', 'wb').write(d)

# 24-bit rows without fill bytes: 7 x 5, 21-byte rows back to back.
d = load('rgb24_w7_fill_im.bmp'); off = struct.unpack('<I', d[10:14])[0]
rows = [d[off + r * 24: off + r * 24 + 21] for r in range(5)]
d = d[:off] + b''.join(rows); put32(d, 2, len(d)); put32(d, 34, 0)
open('rgb24_w7_nofill.bmp', 'wb').write(d)

# Top-down rows: the same rows in the other order, negative height.
d = load('rgb24_w7_fill_im.bmp'); off = struct.unpack('<I', d[10:14])[0]
rows = [d[off + r * 24: off + (r + 1) * 24] for r in range(5)]
d = d[:off] + b''.join(reversed(rows)); put32(d, 22, -5, signed=True)
open('rgb24_topdown.bmp', 'wb').write(d)

# Height 0: taken from biSizeImage = 300 on a 10-pixel-wide 24-bit picture.
import subprocess
subprocess.run(['convert', 'src_rgb10x10.ppm', '-type', 'truecolor', 'BMP3:tmp10.bmp'], check=True)
d = load('tmp10.bmp'); put32(d, 22, 0); put32(d, 34, 300)
open('rgb24_height0_sizeimage300.bmp', 'wb').write(d)
import os; os.remove('tmp10.bmp')
PY
ls -l
