#!/bin/sh
# Hasselblad camera names on the RGGB fixture, written by exiftool: one a
# camera really writes (opens), one 60 bytes long, on which Debian's LibRaw
# 0.20.2 aborts the process while naming the camera (kept with the crashers).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
crashers="$here/../../crashers/raw"
cp "$here/rggb-12bit.dng" "$here/hasselblad-x1d.dng"
exiftool -q -overwrite_original -Make=Hasselblad -Model="X1D II 50C" \
    -UniqueCameraModel="Hasselblad X1D II 50C" "$here/hasselblad-x1d.dng"
cp "$here/rggb-12bit.dng" "$crashers/hasselblad-model-60-bytes.dng"
exiftool -q -overwrite_original -Make=Hasselblad \
    -Model=MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM \
    "$crashers/hasselblad-model-60-bytes.dng"
