#!/usr/bin/python3
"""Writes the small camera RAW fixtures: Bayer CFA DNG files made with
tifffile (the raw data in a SubIFD, a JPEG preview made by Pillow in IFD0, as
cameras and converters lay them out), their EXIF added by exiftool, and the
reference developments of LibRaw's own dcraw_emu beside them.

Run from anywhere: /usr/bin/python3 tests/data/raw/make-dng-fixtures.py
Needs python3-tifffile, python3-numpy, python3-pil, exiftool, dcraw_emu."""
import io, os, subprocess, sys
import numpy as np
import tifffile
from PIL import Image

# The preview's strip is written as given (a whole JPEG file); tifffile only
# asks for an encoder it never calls, which needs imagecodecs otherwise.
tifffile.TIFF.COMPRESSORS._codecs[7] = lambda data, *args, **kwargs: data

HERE = os.path.dirname(os.path.abspath(__file__))

# XYZ (D65) to linear sRGB, so that the "camera" sees sRGB primaries.
XYZ_TO_CAM = [3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570]
PATTERNS = {"RGGB": [0, 1, 1, 2], "BGGR": [2, 1, 1, 0], "GRBG": [1, 0, 2, 1], "GBRG": [1, 2, 0, 1]}


def scene(w, h):
    """Smooth gradients and a few flat patches: demosaicking stays tame."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    r = 0.15 + 0.7 * x / (w - 1)
    g = 0.15 + 0.7 * y / (h - 1)
    b = 0.5 + 0.3 * np.sin(x / 9.0) * np.cos(y / 7.0)
    img = np.stack([r, g, b], axis=-1)
    img[h // 8: h // 8 + 12, w // 8: w // 8 + 16] = [0.8, 0.2, 0.2]
    img[h // 2: h // 2 + 12, w // 2: w // 2 + 16] = [0.2, 0.6, 0.9]
    return np.clip(img, 0, 1)


def srational(values):
    return [v for x in values for v in (int(round(x * 10000)), 10000)]


def write_dng(name, w, h, pattern, bits, orientation, preview=True):
    rgb = scene(w, h)
    white = (1 << bits) - 1
    black = 64 if bits > 8 else 0
    neutral = [0.5, 1.0, 0.7]  # camera's response to grey: R, G, B
    cfa = np.zeros((h, w), np.uint16)
    pat = PATTERNS[pattern]
    for i, c in enumerate(pat):
        dy, dx = divmod(i, 2)
        cfa[dy::2, dx::2] = black + rgb[dy::2, dx::2, c] * neutral[c] * (white - black) * 0.9
    raw = cfa if bits > 8 else cfa.astype(np.uint8)
    path = os.path.join(HERE, name)
    ifd0_tags = [
        (50706, "B", 4, (1, 4, 0, 0), True),  # DNGVersion
        (50707, "B", 4, (1, 1, 0, 0), True),  # DNGBackwardVersion
        (50708, "s", 0, "Mirell Test Camera", True),  # UniqueCameraModel
        (50721, "2i", 9, srational(XYZ_TO_CAM), True),  # ColorMatrix1
        (50778, "H", 1, 21, True),  # CalibrationIlluminant1: D65
        (50728, "2I", 3, [v for n in neutral for v in (int(n * 10000), 10000)], True),  # AsShotNeutral
        (274, "H", 1, orientation, True),
        (271, "s", 0, "Mirell", True),
        (272, "s", 0, "Test Camera", True),
    ]
    raw_tags = [
        (33421, "H", 2, (2, 2), True),  # CFARepeatPatternDim
        (33422, "B", 4, tuple(pat), True),  # CFAPattern
        (50714, "H", 1, black, True),  # BlackLevel
        (50717, "H", 1, white, True),  # WhiteLevel
    ]
    with tifffile.TiffWriter(path) as tif:
        if preview:
            pw, ph = w // 2, h // 2
            small = Image.fromarray((rgb[::2, ::2] ** (1 / 2.2) * 255).astype(np.uint8)[:ph, :pw])
            buf = io.BytesIO()
            small.save(buf, "JPEG", quality=90)
            jpeg = buf.getvalue()
            # The preview's strip is the JPEG file itself (DNG's compression 7).
            tif.write(
                iter([jpeg]), shape=(ph, pw, 3), dtype=np.uint8, photometric="ycbcr",
                compression=7, subfiletype=1, subifds=1, extratags=ifd0_tags,
                metadata=None, rowsperstrip=ph)
        else:
            # Without a preview the raw data is IFD0 itself.
            raw_tags = ifd0_tags + raw_tags
        tif.write(raw, photometric=32803, subfiletype=0, extratags=raw_tags, metadata=None,
                  compression=None)
    subprocess.run(["exiftool", "-q", "-overwrite_original",
                    "-DateTimeOriginal=2026:10:04 09:41:27", "-ExposureTime=1/250",
                    "-FNumber=5.6", "-ISO=400", "-FocalLength=35", "-LensModel=Test Lens 35mm F2",
                    "-GPSLatitude=35.6586", "-GPSLatitudeRef=N", "-GPSLongitude=139.7454",
                    "-GPSLongitudeRef=E", path], check=True)
    ref = path[:-4] + ".dcraw.tiff"
    subprocess.run(["dcraw_emu", "-w", "-T", "-Z", ref, path], check=True)
    return path


FIXTURES = [
    ("rggb-12bit.dng", 96, 64, "RGGB", 12, 1, True),
    ("bggr-14bit-orientation6.dng", 80, 60, "BGGR", 14, 6, True),
    ("grbg-16bit-orientation3.dng", 64, 48, "GRBG", 16, 3, True),
    ("gbrg-12bit-no-preview.dng", 64, 64, "GBRG", 12, 8, False),
]

if __name__ == "__main__":
    for f in FIXTURES:
        print(write_dng(*f))
