#!/bin/sh
# Pictures that carry a colour profile (assigned by ImageMagick, not
# converted) and ImageMagick's own conversions of them to sRGB.
set -e
cd "$(dirname "$0")"
icc=/usr/share/color/icc
patches() {
  convert -size 24x16 'xc:rgb(60,160,60)' -fill 'rgb(200,40,90)' -draw 'rectangle 12,0 23,7' \
    -fill 'rgb(20,60,230)' -draw 'rectangle 0,8 11,15' -profile "$1" -quality 100 \
    -sampling-factor 1x1 "$2"
}
patches $icc/compatibleWithAdobeRGB1998.icc adobergb-patches.jpg
patches $icc/colord/ProPhotoRGB.icc prophoto-patches.jpg
convert -size 24x16 'gradient:gray(30)-gray(220)' -colorspace Gray -profile $icc/Gray.icc \
  -quality 100 grey-gamma.jpg
for f in adobergb-patches prophoto-patches; do
  convert "$f.jpg" -profile $icc/sRGB.icc "$f.srgb.ppm"
done
convert grey-gamma.jpg -profile $icc/sRGB.icc -type TrueColor grey-gamma.srgb.ppm
# A picture without a profile (sRGB) and ImageMagick's conversion of it to
# a wide-gamut monitor's colours (colord's Adobe RGB as the monitor).
convert -size 24x16 'xc:rgb(60,160,60)' -fill 'rgb(200,40,90)' -draw 'rectangle 12,0 23,7' \
  -fill 'rgb(20,60,230)' -draw 'rectangle 0,8 11,15' -type TrueColor BMP3:srgb-patches.bmp
convert srgb-patches.bmp -profile $icc/sRGB.icc -profile $icc/colord/AdobeRGB1998.icc \
  srgb-patches.adobergb.ppm
