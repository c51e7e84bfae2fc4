#!/usr/bin/env bash
# Regenerates the GIF, Targa and JPEG reader fixtures with independent
# encoders (ImageMagick, giflib's gifbuild, netpbm, libjpeg-turbo's cjpeg)
# and the reference pixels their own decoders give (giftopnm, djpeg) or the
# lossless source picture. Run from this folder; the outputs are committed,
# so the tests need none of these tools.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Source pictures: a fractal "photo" of odd size (37 × 23: spare columns and
# rows in the record), its grey version and a 50-colour version.
convert -size 37x23 -seed 7 plasma:fractal -depth 8 photo_37x23.ppm
ppmtopgm photo_37x23.ppm > photo_37x23.pgm
convert photo_37x23.ppm -dither None -colors 50 -depth 8 photo_37x23_50c.ppm
convert -size 101x50 -seed 3 plasma:fractal -depth 8 "$tmp/photo_101x50.ppm"

# --- GIF ---------------------------------------------------------------
convert photo_37x23_50c.ppm -interlace None gif_im_plain.gif
convert photo_37x23_50c.ppm -interlace GIF gif_im_interlaced.gif
giftopnm gif_im_plain.gif > gif_im_plain.ppm
giftopnm gif_im_interlaced.gif > gif_im_interlaced.ppm

# A 6 × 4 picture with four colours (code size 2), once as plain GIF87a
# and once as GIF89a with a comment and a graphic-control extension.
picture='image bits 6 by 4
abccba
bccddb
cdaadc
ddbbaa'
colours='screen map
	rgb 255 000 000 is a
	rgb 000 255 000 is b
	rgb 000 000 255 is c
	rgb 255 255 255 is d
end'
printf 'screen width 6\nscreen height 4\n%s\nimage\n%s\n' "$colours" "$picture" \
  | gifbuild > gif87a_6x4.gif
printf 'screen width 6\nscreen height 4\n%s\ncomment\nMade by gifbuild for the reader tests\nend\ngraphics control\n\tdisposal mode 1\n\tuser input flag off\n\tdelay 20\n\ttransparent index -1\nend\nimage\n%s\n' \
  "$colours" "$picture" | gifbuild > gif89a_comment_gce_6x4.gif

# 3 × 2: the picture fills the top two rows of a 4 × 4 buffer.
printf 'screen width 3\nscreen height 2\n%s\nimage\nimage bits 3 by 2\nabc\ndcb\n' "$colours" \
  | gifbuild > gif_3x2.gif

# Two images in one file: a full 8 × 6 first image, then an interlaced
# 4 × 5 image at (3, 1) with a local colour table of its own.
cat > "$tmp/multi.txt" <<'SPEC'
screen width 8
screen height 6
screen map
	rgb 010 020 030 is a
	rgb 200 100 050 is b
end
image
image bits 8 by 6
aaaaaaaa
abababab
aaaaaaaa
bbbbbbbb
aaaaaaaa
babababa
image
image left 3
image top 1
image interlaced
image map
	rgb 000 000 000 is x
	rgb 255 255 000 is y
	rgb 000 255 255 is z
	rgb 128 128 128 is w
end
image bits 4 by 5
xyzw
yzwx
zwxy
wxyz
xxyy
SPEC
gifbuild < "$tmp/multi.txt" > gif_two_images_local_map.gif

# --- Targa -------------------------------------------------------------
convert photo_37x23.ppm -compress RLE tga_im_rle24_bottomup.tga
convert photo_37x23.ppm -orient TopLeft -compress None tga_im_raw24_topdown.tga
convert photo_37x23.ppm -alpha set -channel A -evaluate set 50% +channel -compress None \
  tga_im_raw32_bottomup.tga
# ImageMagick stores the top row first yet marks these files bottom-left,
# so a decoder that honours the header (netpbm's, ours) shows them upside
# down: the reference is what tgatoppm decodes.
tgatoppm tga_im_rle24_bottomup.tga > tga_im_rle24_bottomup.netpbm.ppm
tgatoppm tga_im_raw32_bottomup.tga > tga_im_raw32_bottomup.netpbm.ppm
pamtotga -rgb photo_37x23.ppm > tga_netpbm_rle24.tga
pamtotga -cmap photo_37x23_50c.ppm > tga_netpbm_rle_cmap.tga 2>/dev/null
pamtotga -cmap -norle photo_37x23_50c.ppm > tga_netpbm_raw_cmap.tga 2>/dev/null
pamtotga -mono photo_37x23.pgm > tga_netpbm_rle_grey.tga
pamtotga -mono -norle photo_37x23.pgm > tga_netpbm_raw_grey.tga

# --- JPEG --------------------------------------------------------------
cjpeg -quality 85 "$tmp/photo_101x50.ppm" > jpeg_cjpeg_101x50.jpg
cjpeg -quality 85 -grayscale "$tmp/photo_101x50.ppm" > jpeg_cjpeg_grey_101x50.jpg
cjpeg -quality 85 -progressive "$tmp/photo_101x50.ppm" > jpeg_cjpeg_progressive_101x50.jpg
# Sequential but non-interleaved: one scan per component.
printf '0;\n1;\n2;\n' > "$tmp/scans.txt"
cjpeg -quality 85 -scans "$tmp/scans.txt" "$tmp/photo_101x50.ppm" \
  > jpeg_cjpeg_noninterleaved_101x50.jpg
convert "$tmp/photo_101x50.ppm" -colorspace CMYK -quality 85 jpeg_im_cmyk_101x50.jpg
for f in jpeg_cjpeg_101x50 jpeg_cjpeg_progressive_101x50 jpeg_cjpeg_noninterleaved_101x50; do
  djpeg -pnm "$f.jpg" > "$f.djpeg.ppm"
done
djpeg -pnm jpeg_cjpeg_grey_101x50.jpg > jpeg_cjpeg_grey_101x50.djpeg.pgm
