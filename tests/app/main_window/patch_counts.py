#!/usr/bin/python3
"""How many pixels of a screenshot lie within 2 levels of each patch colour
(green, red, blue: the pixels at three corners of the 24 x 16 patch
picture) of each reference picture given, in that order, on one line.

Usage: patch_counts.py SHOT.ppm REFERENCE.ppm...
"""
import sys

import numpy as np


def ppm(path):
    data = open(path, 'rb').read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    return np.frombuffer(parts[4], dtype=np.uint8, count=w * h * 3).reshape(h, w, 3).astype(int)


shot = ppm(sys.argv[1])
out = []
for ref in map(ppm, sys.argv[2:]):
    for y, x in ((2, 2), (2, 20), (12, 2)):
        out.append(str(int((np.abs(shot - ref[y, x]).max(axis=2) <= 2).sum())))
print(' '.join(out))
