#!/bin/sh
# Rebuilds the metadata fixtures with independent tools only: ImageMagick
# draws the picture (asymmetric, so that a wrong turn shows), cjpeg encodes
# it, exiftool writes every tag a camera and a photo manager would.
#
#   photo_o6.jpg    64 × 48 stored, EXIF Orientation 6 (shown 48 × 64),
#                   quality 90 4:2:0, DateTimeOriginal, Make/Model, lens,
#                   exposure, GPS, an EXIF thumbnail, 300 dpi, XMP Rating 4,
#                   IPTC Caption, Adobe RGB (1998)-compatible profile
#   photo_o1.jpg    the same tags, Orientation 1
#   odd_70x45.jpg   70 × 45 (no whole MCUs), the same tags, Orientation 1
#   photo.png       the picture as PNG with the tags (EXIF in eXIf, XMP in
#                   iTXt, profile in iCCP, 300 dpi in pHYs)
#   photo.tif       the same as TIFF
#   photo.webp      the same as WebP (cwebp -metadata all)
#   photo.heic      heif-enc of photo_o1.jpg (EXIF, XMP and profile taken over)
#   photo.avif      the same, heif-enc -A (AV1)
#   dpi300.bmp      10 × 6, ImageMagick at 300 dpi (11811 pixels per metre)
#   late_broken.png, broken_picture.heic  undecodable pictures (see below)
#   exif_loop.jpg   photo_o1.jpg with IFD0's next-IFD offset pointing at IFD0
#   quality_QQ.jpg  cjpeg -quality QQ, no tags
set -e
cd "$(dirname "$0")"
ICC=/usr/share/color/icc/compatibleWithAdobeRGB1998.icc
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

draw() {  # W H out.ppm
    convert -size "$1x$2" xc:white -fill '#d02020' -draw "rectangle 0,0 $(($1 / 2 - 1)),$(($2 / 2 - 1))" \
        -fill '#2040c0' -draw "rectangle $(($1 / 2)),$(($2 / 2)) $(($1 - 1)),$(($2 - 1))" \
        -fill '#20a040' -draw "rectangle 0,$(($2 / 2)) $(($1 / 4)),$(($2 - 1))" "$3"
}

tag() {  # file orientation
    convert -size 16x12 xc:gray50 "$T/thumb.jpg"
    exiftool -q -overwrite_original \
        -EXIF:DateTimeOriginal='2024:05:06 07:08:09' -EXIF:Make=Canon -EXIF:Model='Canon EOS R6' \
        -EXIF:LensModel='RF24-105mm F4 L IS USM' -EXIF:ExposureTime=1/250 -EXIF:FNumber=5.6 \
        -EXIF:ISO=200 -EXIF:FocalLength=50 \
        -EXIF:GPSLatitude=35.681236 -EXIF:GPSLatitudeRef=N \
        -EXIF:GPSLongitude=139.767125 -EXIF:GPSLongitudeRef=E \
        -EXIF:XResolution=300 -EXIF:YResolution=300 -EXIF:ResolutionUnit=inches \
        -EXIF:Orientation#="$2" "-ThumbnailImage<=$T/thumb.jpg" \
        -XMP:Rating=4 -IPTC:Caption-Abstract='Tokyo station' "-ICC_Profile<=$ICC" "$1"
}

draw 64 48 "$T/p.ppm"
cjpeg -quality 90 -sample 2x2 "$T/p.ppm" > photo_o6.jpg
tag photo_o6.jpg 6
cjpeg -quality 90 -sample 2x2 "$T/p.ppm" > photo_o1.jpg
tag photo_o1.jpg 1
draw 70 45 "$T/odd.ppm"
cjpeg -quality 90 -sample 2x2 "$T/odd.ppm" > odd_70x45.jpg
tag odd_70x45.jpg 1
for q in 30 50 75 90 95; do cjpeg -quality $q "$T/p.ppm" > quality_$q.jpg; done

convert "$T/p.ppm" -density 300 -units PixelsPerInch photo.png
exiftool -q -overwrite_original -tagsfromfile photo_o1.jpg -all:all -PNG:all= photo.png
exiftool -q -overwrite_original "-ICC_Profile<=$ICC" photo.png
convert "$T/p.ppm" -compress none photo.tif
exiftool -q -overwrite_original -tagsfromfile photo_o1.jpg -all:all photo.tif
exiftool -q -overwrite_original "-ICC_Profile<=$ICC" photo.tif
cwebp -quiet -q 90 -metadata all photo_o1.jpg -o photo.webp 2>/dev/null ||
    { convert "$T/p.ppm" "$T/p.png"; cwebp -quiet -q 90 "$T/p.png" -o photo.webp; }
exiftool -q -overwrite_original -tagsfromfile photo_o1.jpg -all:all photo.webp
exiftool -q -overwrite_original "-ICC_Profile<=$ICC" photo.webp

heif-enc -q 90 photo_o1.jpg -o photo.heic >/dev/null
heif-enc -A -q 90 photo_o1.jpg -o photo.avif >/dev/null

# A BMP at 300 dpi: 11811 pixels per metre in its header.
convert -size 10x6 xc:'#d02020' -density 300 -units PixelsPerInch dpi300.bmp

# Pictures that cannot be decoded, with metadata a header read reaches:
# late_broken.png is photo.png with its eXIf and iTXt moved after IDAT and
# the IDAT's data garbled; broken_picture.heic is photo.heic with the NAL
# length of its coded picture made larger than the file.
python3 - <<'PY'
import struct
d = open('photo.png', 'rb').read()
at, chunks = 8, []
while at < len(d):
    n = struct.unpack('>I', d[at:at + 4])[0]
    chunks.append(d[at:at + n + 12])
    at += n + 12
early = [c for c in chunks if c[4:8] not in (b'eXIf', b'iTXt', b'IDAT', b'IEND')]
late = [c for c in chunks if c[4:8] in (b'eXIf', b'iTXt')]
idat = [c[:8] + bytes(b ^ 0x5A for b in c[8:-4]) + c[-4:] for c in chunks if c[4:8] == b'IDAT']
end = [c for c in chunks if c[4:8] == b'IEND']
open('late_broken.png', 'wb').write(d[:8] + b''.join(early + idat + late + end))

h = bytearray(open('photo.heic', 'rb').read())
at = h.find(b'iloc') - 4
version, sizes = h[at + 8], h[at + 12]
assert version == 1 and sizes == 0x44 and h[at + 13] == 0x40
p, count = at + 16, struct.unpack('>H', h[at + 14:at + 16])[0]
for _ in range(count):
    _, method, _, base, extents = struct.unpack('>HHHIH', h[p:p + 12])
    offset, length = struct.unpack('>II', h[p + 12:p + 20])
    p += 12 + 8 * extents
    data = h[base + offset:base + offset + length]
    # The coded picture, not the EXIF (a TIFF header after its offset) nor XMP.
    if method == 0 and not data.startswith(b'<?xpacket') and data[4:6] not in (b'II', b'MM'):
        h[base + offset:base + offset + 4] = b'\x7f\xff\xff\xff'
open('broken_picture.heic', 'wb').write(h)
PY

# The loop: IFD0's next-IFD field (after its entries) points back at IFD0.
python3 - <<'PY'
import struct
d = bytearray(open('photo_o1.jpg', 'rb').read())
at = d.find(b'Exif\0\0') + 6
big = d[at:at + 2] == b'MM'
e = '>' if big else '<'
ifd0 = struct.unpack(e + 'I', d[at + 4:at + 8])[0]
n = struct.unpack(e + 'H', d[at + ifd0:at + ifd0 + 2])[0]
d[at + ifd0 + 2 + 12 * n:at + ifd0 + 6 + 12 * n] = struct.pack(e + 'I', ifd0)
open('exif_loop.jpg', 'wb').write(d)
PY

# Camera maker notes (exiftool copies them but makes none): an EXIF block
# laid out by hand around a Canon note (a plain directory whose offsets
# count from the block's start) and a Nikon one (its own TIFF header:
# offsets count from there), put into a cjpeg file; the TIFFs are
# ImageMagick's with exiftool's copy of the JPEG's tags.
#   maker_canon.jpg/.tif  Canon:OwnerName "Taro Yamada", firmware, type
#   maker_canon_mm.jpg    the same in a big-endian block
#   maker_nikon.jpg/.tif  Nikon:Quality "FINE", SerialNumber "1234567"
cjpeg -quality 90 -sample 2x2 "$T/p.ppm" > "$T/base.jpg"
for m in canon canon_mm nikon; do
    python3 - "$m" "$T/base.jpg" maker_$m.jpg <<'PY'
import struct, sys

def ifd(entries, at, e):
    head = 2 + 12 * len(entries) + 4
    out, data = struct.pack(e + 'H', len(entries)), b''
    for tag, typ, cnt, val in entries:
        if len(val) <= 4:
            out += struct.pack(e + 'HHI', tag, typ, cnt) + val.ljust(4, b'\0')
        else:
            out += struct.pack(e + 'HHII', tag, typ, cnt, at + head + len(data))
            data += val + (b'\0' if len(val) & 1 else b'')
    return out + b'\0\0\0\0' + data

def text(tag, s):
    v = s.encode() + b'\0'
    return (tag, 2, len(v), v)

which, src, dst = sys.argv[1:4]
order = '>' if which.endswith('_mm') else '<'

def block(make, model, note):
    e = order
    first = [text(271, make), text(272, model), (34665, 4, 1, b'\0' * 4)]
    exif_at = 8 + len(ifd(first, 8, e))
    date = text(36867, '2024:05:06 07:08:09')
    note_at = exif_at + len(ifd([date, (37500, 7, 8, b'x' * 8)], exif_at, e)) - 8
    n = note(note_at)
    first[2] = (34665, 4, 1, struct.pack(e + 'I', exif_at))
    return ((b'MM\0*' if e == '>' else b'II*\0') + struct.pack(e + 'I', 8) + ifd(first, 8, e) +
            ifd([date, (37500, 7, len(n), n)], exif_at, e))

def canon(at):
    return ifd([text(6, 'Canon EOS R6 test picture'), text(7, 'Firmware Version 1.2.3'),
                text(9, 'Taro Yamada'), (12, 4, 1, struct.pack(order + 'I', 123456))], at, order)

def nikon(at):
    return (b'Nikon\0\x02\x10\0\0MM\0\x2a' + struct.pack('>I', 8) +
            ifd([(1, 7, 4, b'0210'), text(4, 'FINE  '), text(29, '1234567')], 8, '>'))

exif = (block('Canon', 'Canon EOS R6', canon) if which.startswith('canon')
        else block('NIKON CORPORATION', 'NIKON Z 6', nikon))
j = open(src, 'rb').read()
app1 = b'Exif\0\0' + exif
open(dst, 'wb').write(j[:2] + b'\xff\xe1' + struct.pack('>H', len(app1) + 2) + app1 + j[2:])
PY
    [ "$m" = canon_mm ] && continue
    convert "$T/p.ppm" -compress none maker_$m.tif
    exiftool -q -overwrite_original -tagsfromfile maker_$m.jpg -all:all maker_$m.tif
done
