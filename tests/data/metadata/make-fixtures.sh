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
