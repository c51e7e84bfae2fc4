#!/bin/sh
# Pictures that carry a colour profile (assigned by ImageMagick, not
# converted) or other colour facts (PNG gAMA/cHRM/sRGB, HEIF nclx), and
# ImageMagick's own conversions of them to sRGB (NAME.srgb.ppm).
set -e
cd "$(dirname "$0")"
icc=/usr/share/color/icc
srgb=$icc/sRGB.icc
patches() {
  convert -size 24x16 'xc:rgb(60,160,60)' -fill 'rgb(200,40,90)' -draw 'rectangle 12,0 23,7' \
    -fill 'rgb(20,60,230)' -draw 'rectangle 0,8 11,15' -depth 8 "$@"
}
jpeg() { patches -profile "$1" -quality 100 -sampling-factor 1x1 "$2"; }
jpeg $icc/compatibleWithAdobeRGB1998.icc adobergb-patches.jpg
jpeg $icc/colord/ProPhotoRGB.icc prophoto-patches.jpg
convert -size 24x16 'gradient:gray(30)-gray(220)' -colorspace Gray -profile $icc/Gray.icc \
  -quality 100 grey-gamma.jpg
for f in adobergb-patches prophoto-patches; do
  convert "$f.jpg" -profile $srgb "$f.srgb.ppm"
done
convert grey-gamma.jpg -profile $srgb -type TrueColor grey-gamma.srgb.ppm

# Display P3 and a v4 LUT-based profile, made by lcms2 (no Debian package
# has them).
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
cc -O2 make-profiles.c -llcms2 -o "$tools/make-profiles"
cc -O2 make-nclx-heif.c -lheif -o "$tools/make-nclx-heif"
"$tools/make-profiles" .

# The same numbers in each format that holds a profile. ImageMagick's PNG
# also carries sRGB's cHRM beside the profile, which the profile outranks.
jpeg display-p3.icc p3-jpeg.jpg
patches -profile display-p3.icc p3-png.png
patches -profile display-p3.icc -compress lzw p3-tiff.tif
jpeg lut-rgb-v4.icc lut-v4.jpg
for f in p3-jpeg.jpg p3-png.png p3-tiff.tif lut-v4.jpg; do
  convert "$f" -profile $srgb "${f%.*}.srgb.ppm"
done

# PNG without a profile: Adobe RGB's gamma (563/256) and primaries in gAMA
# and cHRM (cHRM from ImageMagick, gAMA from pngcrush); the reference is
# the same numbers with the Adobe RGB profile.
patches -define png:color-type=2 -red-primary 0.64,0.33 -green-primary 0.21,0.71 \
  -blue-primary 0.15,0.06 -white-point 0.3127,0.3290 \
  -define png:exclude-chunk=sRGB,iCCP,gAMA,bKGD,tIME,tEXt,zTXt,vpAg "$tools/chrm.png"
pngcrush -q -g 45470 "$tools/chrm.png" png-gama-chrm-adobe.png 2>/dev/null
patches -profile $icc/compatibleWithAdobeRGB1998.icc -profile $srgb png-gama-chrm-adobe.srgb.ppm
# An sRGB chunk outranks gAMA and cHRM: these numbers are sRGB as they are.
# No encoder here writes sRGB beside other gAMA/cHRM values, so the chunk
# (perceptual) goes in by hand, after IHDR.
/usr/bin/python3 - <<'END'
import struct, zlib
b = open('png-gama-chrm-adobe.png', 'rb').read()
chunk = b'sRGB' + b'\0'
at = 8 + 8 + 13 + 4
b = b[:at] + struct.pack('>I', 1) + chunk + struct.pack('>I', zlib.crc32(chunk)) + b[at:]
open('png-srgb-over-gama-chrm.png', 'wb').write(b)
END
# gAMA 1/2.2 alone is what sRGB files have long said of themselves.
patches -define png:color-type=2 -define png:exclude-chunk=all "$tools/plain.png"
pngcrush -q -g 45455 "$tools/plain.png" png-gamma-2.2-only.png 2>/dev/null

# HEIF: the patches losslessly in RGB with an nclx box (Display P3, sRGB
# curve; BT.709 with its own curve, as colord's Rec709 profile has it), and
# with the Display P3 profile in a prof box (lossy; the reference is the
# conversion of heif-convert's decode).
patches ppm:"$tools/p.ppm"
"$tools/make-nclx-heif" "$tools/p.ppm" heif-nclx-p3.heic 12 13
"$tools/make-nclx-heif" "$tools/p.ppm" heif-nclx-bt709.heic 1 1
patches -profile display-p3.icc -profile $srgb heif-nclx-p3.srgb.ppm
patches -profile $icc/colord/Rec709.icc -profile $srgb heif-nclx-bt709.srgb.ppm
patches -profile display-p3.icc "$tools/p3.png"
heif-enc -q 100 "$tools/p3.png" -o heif-icc-p3.heic >/dev/null
heif-convert heif-icc-p3.heic "$tools/dec.png" >/dev/null
convert "$tools/dec.png" -profile $srgb -depth 8 heif-icc-p3.srgb.ppm

# A picture without a profile (sRGB) and ImageMagick's conversion of it to
# a wide-gamut monitor's colours (colord's Adobe RGB as the monitor).
convert -size 24x16 'xc:rgb(60,160,60)' -fill 'rgb(200,40,90)' -draw 'rectangle 12,0 23,7' \
  -fill 'rgb(20,60,230)' -draw 'rectangle 0,8 11,15' -type TrueColor BMP3:srgb-patches.bmp
convert srgb-patches.bmp -profile $icc/sRGB.icc -profile $icc/colord/AdobeRGB1998.icc \
  srgb-patches.adobergb.ppm
