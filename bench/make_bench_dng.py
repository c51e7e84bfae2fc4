#!/usr/bin/python3
"""One camera-sized DNG for the RAW bench rows, laid out as the test
fixtures are (tests/data/raw/make-dng-fixtures.py: raw data in a SubIFD, a
JPEG preview of half the size in IFD0, EXIF by exiftool), and that preview
as a JPEG file of its own beside it.

    make_bench_dng.py OUT.dng OUT-preview.jpg [WIDTH HEIGHT]"""
import importlib.util, os, subprocess, sys

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "fixtures", os.path.join(here, "..", "tests", "data", "raw", "make-dng-fixtures.py"))
fixtures = importlib.util.module_from_spec(spec)
spec.loader.exec_module(fixtures)

out, preview = sys.argv[1], sys.argv[2]
w, h = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (2400, 1600)
fixtures.HERE = os.path.dirname(os.path.abspath(out))
# The fixture writer also makes dcraw_emu's reference development: not wanted here.
real_run = subprocess.run
fixtures.subprocess.run = lambda cmd, **kw: None if cmd[0] == "dcraw_emu" else real_run(cmd, **kw)
fixtures.write_dng(os.path.basename(out), w, h, "RGGB", 12, 1, True)
with open(preview, "wb") as f:
    real_run(["exiftool", "-b", "-PreviewImage", out], check=True, stdout=f)
