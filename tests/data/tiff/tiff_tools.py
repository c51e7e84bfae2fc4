#!/usr/bin/env python3
"""Small helpers for make_fixtures.sh.

strip IN.tif OUT.raw   write the bytes of the single strip of IN
mh IN.tif OUT.tif      re-code a one-dimensional G3 file (EOL before every
                       row) as CCITT modified Huffman (compression 2): the
                       same run codes, every row starting on a byte, no EOL
"""
import struct
import sys


def read_ifd(data):
    bo = '<' if data[:2] == b'II' else '>'
    (off,) = struct.unpack(bo + 'I', data[4:8])
    (n,) = struct.unpack(bo + 'H', data[off:off + 2])
    tags = {}
    sizes = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8}
    for i in range(n):
        e = data[off + 2 + 12 * i: off + 14 + 12 * i]
        tag, typ, count = struct.unpack(bo + 'HHI', e[:8])
        size = sizes.get(typ, 1) * count
        raw = e[8:8 + size] if size <= 4 else data[struct.unpack(bo + 'I', e[8:])[0]:][:size]
        fmt = {1: 'B', 3: 'H', 4: 'I'}.get(typ)
        tags[tag] = list(struct.unpack(bo + fmt * count, raw)) if fmt else raw
    return tags


def strip_bytes(data, tags):
    assert len(tags[273]) == 1, 'one strip expected'
    return data[tags[273][0]:tags[273][0] + tags[279][0]]


def bits_of(buf):
    for b in buf:
        for k in range(7, -1, -1):
            yield (b >> k) & 1


def g3_rows(raw):
    """Splits a G3 1-D bit stream at its EOL codes (eleven or more zeros and
    a one); T.4 guarantees no run code sequence contains eleven zeros."""
    rows, cur, zeros = [], [], 0
    for bit in bits_of(raw):
        cur.append(bit)
        if bit == 0:
            zeros += 1
            continue
        if zeros >= 11:
            del cur[-12:]  # the code before may end in zeros of its own
            rows.append(cur)
            cur = []
        zeros = 0
    rows.append(cur)
    # Bits before the first EOL and fill after the last row are not rows.
    return [r for r in rows[1:] if any(r)]


def pack(bits):
    out = bytearray()
    for i in range(0, len(bits), 8):
        chunk = bits[i:i + 8] + [0] * (8 - len(bits[i:i + 8]))
        v = 0
        for b in chunk:
            v = (v << 1) | b
        out.append(v)
    return bytes(out)


def write_bilevel(path, width, height, compression, strip):
    entries = [
        (256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, 1), (259, 3, 1, compression),
        (262, 3, 1, 0), (273, 4, 1, 8), (277, 3, 1, 1), (278, 3, 1, height),
        (279, 4, 1, len(strip)),
    ]
    ifd_at = 8 + len(strip) + (len(strip) & 1)
    out = bytearray(b'II*\0' + struct.pack('<I', ifd_at))
    out += strip + b'\0' * (len(strip) & 1)
    out += struct.pack('<H', len(entries))
    for tag, typ, count, value in entries:
        v = struct.pack('<HH', value, 0) if typ == 3 else struct.pack('<I', value)
        out += struct.pack('<HHI', tag, typ, count) + v
    out += struct.pack('<I', 0)
    open(path, 'wb').write(out)


def main():
    cmd, src, dst = sys.argv[1:4]
    data = open(src, 'rb').read()
    tags = read_ifd(data)
    raw = strip_bytes(data, tags)
    if cmd == 'strip':
        open(dst, 'wb').write(raw)
    elif cmd == 'mh':
        assert tags[259][0] == 3 and tags.get(292, [0])[0] & 1 == 0, 'G3 1-D expected'
        rows = g3_rows(raw)
        assert len(rows) == tags[257][0], (len(rows), tags[257][0])
        write_bilevel(dst, tags[256][0], tags[257][0], 2, b''.join(pack(r) for r in rows))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
