#!/usr/bin/python3
"""Prints where each image of a PDF page is drawn, one line an image:
"x0 y0 x1 y1" in points from the page's bottom-left corner, then the page's
MediaBox. Reads the page's content streams (Flate or plain) and follows the
graphics state (q, Q, cm) up to each Do of an image XObject.

usage: pdf_image_boxes.py FILE.pdf [PAGE]   (PAGE from 1)"""
import re
import sys
import zlib


def objects(data):
    out = {}
    for m in re.finditer(rb"(\d+) 0 obj(.*?)endobj", data, re.S):
        out[int(m.group(1))] = m.group(2)
    return out


def stream_of(body):
    m = re.search(rb"stream\r?\n(.*)endstream", body, re.S)
    if not m:
        return b""
    raw = m.group(1)
    if b"/FlateDecode" in body.split(b"stream")[0]:
        return zlib.decompressobj().decompress(raw)
    return raw


def refs(value):
    return [int(n) for n in re.findall(rb"(\d+) 0 R", value)]


def mul(a, b):
    # a then b: row vector convention of PDF matrices
    return [a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
            a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]]


def main():
    data = open(sys.argv[1], "rb").read()
    want = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    objs = objects(data)
    pages = [n for n, b in sorted(objs.items()) if re.search(rb"/Type\s*/Page[^s]", b)]
    # Page order: the Kids of the page tree.
    for b in objs.values():
        if re.search(rb"/Type\s*/Pages", b):
            kids = re.search(rb"/Kids\s*\[(.*?)\]", b, re.S)
            if kids:
                pages = refs(kids.group(1))
            break
    page = objs[pages[want - 1]]
    media = re.search(rb"/MediaBox\s*\[([^\]]*)\]", page).group(1).split()
    contents = re.search(rb"/Contents\s*(\[.*?\]|\d+ 0 R)", page, re.S).group(1)
    content = b"".join(stream_of(objs[n]) for n in refs(contents))
    images = set()
    for n, b in objs.items():
        if re.search(rb"/Subtype\s*/Image", b):
            images.add(n)
    xobjects = {}
    res = re.search(rb"/XObject\s*<<(.*?)>>", page, re.S)
    if not res:
        r = re.search(rb"/Resources\s+(\d+) 0 R", page)
        if r:
            res = re.search(rb"/XObject\s*<<(.*?)>>", objs[int(r.group(1))], re.S)
    if res:
        for name, num in re.findall(rb"/(\S+?)\s+(\d+) 0 R", res.group(1)):
            xobjects[name] = int(num)
    ctm = [1, 0, 0, 1, 0, 0]
    stack = []
    operands = []
    for tok in re.findall(rb"/[^\s/\[\]<>()]+|[-+]?\d*\.?\d+|[A-Za-z'\"*]+|\S", content):
        if re.fullmatch(rb"[-+]?\d*\.?\d+", tok) or tok.startswith(b"/"):
            operands.append(tok)
            continue
        if tok == b"q":
            stack.append(ctm)
        elif tok == b"Q":
            ctm = stack.pop() if stack else [1, 0, 0, 1, 0, 0]
        elif tok == b"cm" and len(operands) >= 6:
            ctm = mul([float(v) for v in operands[-6:]], ctm)
        elif tok == b"Do" and operands:
            name = operands[-1][1:]
            if xobjects.get(name) in images:
                xs = [ctm[4], ctm[0] + ctm[4], ctm[2] + ctm[4], ctm[0] + ctm[2] + ctm[4]]
                ys = [ctm[5], ctm[1] + ctm[5], ctm[3] + ctm[5], ctm[1] + ctm[3] + ctm[5]]
                print("%.3f %.3f %.3f %.3f" % (min(xs), min(ys), max(xs), max(ys)))
        operands = []
    print("media " + " ".join(v.decode() for v in media))


main()
