#!/usr/bin/env python3
"""Writes the hand-made reproducers of tests/crashers/: files that once made
a reader hang, allocate gigabytes for nothing or show a broken picture
without a word. Each name says the trap. Run from anywhere; the files are
committed, this script says how each was made.

jpeg/jpeg-148-bytes-65500sq.jpg is cjpeg's output for an 8 x 8 grey ramp
(`cjpeg -grayscale -optimize -quality 50`, JFIF segment dropped) with the
frame header patched to 65500 x 65500; the script patches the committed
file in place.
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def put(folder, name, data):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    with open(os.path.join(here, folder, name), "wb") as f:
        f.write(data)


def bmp_header(w, h, bits=24, compression=0, off=54, data=b""):
    return (b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, off) +
            struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, 0, 0, 0, 0, 0) + data)


# 26000 x 26000 x 24 bits in 54 bytes: two gigabytes of black.
put("bmp", "bmp-26000sq-no-data.bmp", bmp_header(26000, 26000))
# RLE8 20000 x 20000 with one end-of-bitmap code.
put("bmp", "bmp-rle8-20000sq-end-code-only.bmp",
    bmp_header(20000, 20000, 8, 1, 54 + 1024, bytes(1024) + b"\x00\x01"))
# 7 x 5, 24 bits, cut inside the third row.
rows = b"".join(bytes([(x * 40 + y * 9) & 255 for x in range(21)]) + b"\0\0\0" for y in range(5))
put("bmp", "bmp-7x5-cut-in-third-row.bmp", bmp_header(7, 5, data=rows)[:54 + 24 * 2 + 10])


def gif_screen(w, h):
    # Two-entry global table (black, white).
    return b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"


# 10,000 images of 4000 x 4000 without a byte of data each.
frame = b"," + struct.pack("<HHHHB", 0, 0, 4000, 4000, 0) + b"\x02\x00"
put("gif", "gif-10000-empty-frames.gif", gif_screen(4000, 4000) + frame * 10000 + b";")
# 65535 x 65535 screen, one 1 x 1 image: 34 bytes.
tiny = gif_screen(65535, 65535) + b"," + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x01\x44\x00;"
assert len(tiny) == 34, len(tiny)
put("gif", "gif-34-bytes-65535sq-screen.gif", tiny)
# The same broken image 3000 times: one message, not 3000.
bad = b"," + struct.pack("<HHHHB", 0, 0, 2, 2, 0) + b"\x02\x02\xff\xff\x00"
put("gif", "gif-3000-corrupt-frames.gif", gif_screen(16, 16) + bad * 3000 + b";")

# Targa 65535 x 65535 true colour, no pixels.
put("targa", "tga-65535sq-header-only.tga",
    struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 65535, 65535, 24, 0x20))
# Targa RLE 65535 x 65535, one run packet.
put("targa", "tga-rle-65535sq-one-packet.tga",
    struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, 65535, 65535, 24, 0x20) +
    b"\xff\x10\x20\x30")


def tiff(w, h, count, compression=1, data=b"\0" * 8):
    entries = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 1, 8), (259, 3, 1, compression),
               (262, 3, 1, 1), (273, 4, 1, 0), (277, 3, 1, 1), (278, 4, 1, h),
               (279, 4, 1, count)]
    ifd_size = 2 + 12 * len(entries) + 4
    data_off = 8 + ifd_size
    out = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(entries))
    for tag, typ, n, v in entries:
        if tag == 273:
            v = data_off
        if typ == 3:
            out += struct.pack("<HHIHH", tag, typ, n, v, 0)
        else:
            out += struct.pack("<HHII", tag, typ, n, v)
    return out + b"\0\0\0\0" + data


# 20000 x 20000 grey (1.2 gigabytes of buffer), one strip of 8 bytes.
put("tiff", "tiff-20000sq-8-byte-strip.tif", tiff(20000, 20000, 8))
# The same with PackBits: 8 bytes cannot unpack to 400 megabytes.
put("tiff", "tiff-packbits-20000sq-8-byte-strip.tif",
    tiff(20000, 20000, 8, 32773, b"\x81\x00" * 4))

def icc(tags, count=None, size=None, space=b"RGB "):
    """A display profile of these (signature, body) tags, laid out one after
    another behind the table; `count` and `size` replace the tag count and
    the header's size field, a body of None leaves a (signature, offset,
    size) entry as given."""
    table = b""
    bodies = b""
    at = 128 + 4 + 12 * len(tags)
    for sig, body in tags:
        if isinstance(body, tuple):
            table += sig + struct.pack(">II", *body)
            continue
        table += sig + struct.pack(">II", at + len(bodies), len(body))
        bodies += body + b"\0" * (-len(body) % 4)
    n = len(tags) if count is None else count
    total = 128 + 4 + len(table) + len(bodies)
    head = (struct.pack(">I", total if size is None else size) + b"none" +
            bytes([2, 0x10, 0, 0]) + b"mntr" + space + b"XYZ " + bytes(12) + b"acsp" +
            b"APPL" + bytes(4) + b"none" + bytes(4) + bytes(8) + struct.pack(">I", 0) +
            struct.pack(">iii", 63190, 65536, 54061) + b"none" + bytes(16) + bytes(28))
    return head + struct.pack(">I", n) + table + bodies


def xyz(x, y, z):
    return b"XYZ " + bytes(4) + struct.pack(">iii", int(x * 65536), int(y * 65536), int(z * 65536))


def gamma(g):
    return b"curv" + bytes(4) + struct.pack(">IH", 1, int(g * 256))


# The primaries of sRGB adapted to D50, a plain gamma of 2.2.
matrix = [(b"wtpt", xyz(0.9642, 1.0, 0.8249)), (b"rXYZ", xyz(0.4361, 0.2225, 0.0139)),
          (b"gXYZ", xyz(0.3851, 0.7169, 0.0971)), (b"bXYZ", xyz(0.1431, 0.0606, 0.7141))]
curves = [(b"rTRC", gamma(2.2)), (b"gTRC", gamma(2.2)), (b"bTRC", gamma(2.2))]
# Four thousand million tags in a file of 132 bytes.
put("icc_profile", "tag-count-4-billion.icc", icc([], count=0xFFFFFFFF))
# A tag whose offset plus size passes 2^32 and comes round to the header.
put("icc_profile", "tag-offset-wraps-32-bits.icc",
    icc(matrix + [(b"rTRC", (0xFFFFFFF0, 0x40))] + curves[1:]))
# A tone curve that declares four thousand million points and has none.
put("icc_profile", "curve-of-4-billion-points.icc",
    icc(matrix + [(b"rTRC", b"curv" + bytes(4) + struct.pack(">I", 0xFFFFFFFF))] + curves[1:]))
# A parametric curve of a function type that does not exist.
put("icc_profile", "parametric-curve-type-99.icc",
    icc(matrix + [(b"rTRC", b"para" + bytes(4) + struct.pack(">HH", 99, 0) + bytes(28))] +
        curves[1:]))
# A lookup table of 255 points a side and 15 outputs (about 500 MB of
# 16-bit entries) in a few hundred bytes.
put("icc_profile", "clut-255-points-15-outputs.icc",
    icc(matrix + curves + [(b"A2B0", b"mft2" + bytes(4) + bytes([3, 15, 255, 0]) +
                            struct.pack(">9i", 65536, 0, 0, 0, 65536, 0, 0, 0, 65536) +
                            struct.pack(">HH", 2, 2) + bytes(64))]))
# The header says a megabyte; the file ends after the tag table.
put("icc_profile", "size-field-past-the-end.icc", icc(matrix + curves, size=1 << 20)[:132 + 12 * 7])
# Every tag lies on the header itself.
put("icc_profile", "tags-on-the-header.icc",
    icc([(sig, (0, 128)) for sig, _ in matrix + curves]))
# The same tag twice, once as a matrix column, once as a curve.
put("icc_profile", "one-tag-two-types.icc",
    icc(matrix[:1] + [(b"rXYZ", gamma(2.2))] + matrix[2:] + curves))

jpeg = os.path.join(here, "jpeg", "jpeg-148-bytes-65500sq.jpg")
if os.path.exists(jpeg):
    b = bytearray(open(jpeg, "rb").read())
    sof = b.find(b"\xff\xc0")
    struct.pack_into(">HH", b, sof + 5, 65500, 65500)
    open(jpeg, "wb").write(b)
