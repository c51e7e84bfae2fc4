#!/usr/bin/env python3
"""Hostile metadata in a real JPEG (tests/data/metadata/photo_o1.jpg, made by
cjpeg and exiftool): each file breaks one rule of one marker. Every one must
open, keep what is sound and store without the broken part."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
src = open(os.path.join(here, '../../data/metadata/photo_o1.jpg'), 'rb').read()


def segments(d):
    i, out = 2, []
    while i + 4 <= len(d) and d[i] == 0xFF and 0xE0 <= d[i + 1] <= 0xEF:
        n = struct.unpack('>H', d[i + 2:i + 4])[0]
        out.append((d[i + 1], d[i + 4:i + 2 + n]))
        i += 2 + n
    return out, d[i:]


def build(segs, rest):
    b = b'\xff\xd8'
    for m, p in segs:
        b += bytes([0xFF, m]) + struct.pack('>H', len(p) + 2) + p
    return b + rest


segs, rest = segments(src)


def with_exif(change):
    out = []
    for m, p in segs:
        if m == 0xE1 and p.startswith(b'Exif\0\0'):
            t = bytearray(p[6:])
            change(t)
            p = b'Exif\0\0' + bytes(t)
        out.append((m, p))
    return out


def ifd0(t):
    e = '>' if t[:2] == b'MM' else '<'
    return e, struct.unpack(e + 'I', t[4:8])[0]


def ifd0_outside(t):
    e, _ = ifd0(t)
    t[4:8] = struct.pack(e + 'I', 0xFFFFFF00)


def exif_pointer_loops(t):
    # The EXIF directory's pointer aims at IFD0 itself.
    e, at = ifd0(t)
    n = struct.unpack(e + 'H', t[at:at + 2])[0]
    for k in range(n):
        x = at + 2 + 12 * k
        if struct.unpack(e + 'H', t[x:x + 2])[0] == 0x8769:
            t[x + 8:x + 12] = struct.pack(e + 'I', at)


def value_outside(t):
    e, at = ifd0(t)
    n = struct.unpack(e + 'H', t[at:at + 2])[0]
    for k in range(n):
        x = at + 2 + 12 * k
        if struct.unpack(e + 'H', t[x:x + 2])[0] == 0x0110:  # Model, ASCII
            t[x + 4:x + 8] = struct.pack(e + 'I', 0x7FFFFFFF)


def write(name, data):
    open(os.path.join(here, name), 'wb').write(data)


write('exif-ifd0-outside.jpg', build(with_exif(ifd0_outside), rest))
write('exif-subifd-points-at-ifd0.jpg', build(with_exif(exif_pointer_loops), rest))
write('exif-value-count-past-end.jpg', build(with_exif(value_outside), rest))
# ICC: the one chunk says it is 1 of 3.
icc = [(m, p[:13] + b'\x03' + p[14:]) if m == 0xE2 else (m, p) for m, p in segs]
write('icc-chunk-of-missing-three.jpg', build(icc, rest))
# Extended XMP claiming 4 GB, and a Photoshop block whose size runs past it.
ext = b'http://ns.adobe.com/xmp/extension/\0' + b'0' * 32 + struct.pack('>II', 0xFFFFFFF0, 0) + b'x' * 64
ps = b'Photoshop 3.0\0' + b'8BIM\x04\x04\0\0' + struct.pack('>I', 0x7FFFFFFF) + b'\x1c\x02'
write('xmp-extension-4gb-and-8bim-past-end.jpg', build(segs + [(0xE1, ext), (0xED, ps)], rest))

# A bare EXIF block (what the metadata fuzz target takes): II, 42, IFD0 at 8
# pointing at an EXIF directory whose ExposureTime is 1852270964/1969513978 s;
# rounding its reciprocal passed 2^31 in 32-bit arithmetic.
ifd0 = struct.pack('<H', 1) + struct.pack('<HHII', 0x8769, 4, 1, 26) + struct.pack('<I', 0)
sub = struct.pack('<H', 1) + struct.pack('<HHII', 0x829A, 5, 1, 44) + struct.pack('<I', 0)
write('exif-exposure-rounding-past-int.tif',
      b'II*\x00' + struct.pack('<I', 8) + ifd0 + sub + struct.pack('<II', 1852270964, 1969513978))
