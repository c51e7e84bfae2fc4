#!/usr/bin/env bash
# Pictures past the old 2 GB block: a HUGE_SIZE JPEG (default 30000 × 30000,
# 900 megapixels, 2.5 GB of pixels; flat 64-pixel squares of a few colours,
# written by cjpeg from a PPM made on the fly) converted by `mirell-cli
# convert` to BMP beside `djpeg -bmp` of the same file, both writing a new
# file on disk; and the time per megapixel of the same conversion at
# 6000 × 4000 beside the same tool, so the two rows show whether the cost
# stays linear. Peak resident memory of the large conversion beside the
# picture's own bytes. The outputs are removed after every run (each is as
# large as the picture); the script checks the free space first. A sample
# of rows of our BMP is compared with djpeg's before anything is timed.
#
#   bench/huge_picture_reference.sh     (RUNS: see bench/lib.sh; HUGE_SIZE)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs cli/mirell-cli
for tool in cjpeg djpeg; do
    command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
cli=$BENCH_BUILD/cli/mirell-cli
size=${HUGE_SIZE:-30000x30000}
w=${size%x*} h=${size#*x}
in=$BENCH_CACHE/huge-$size
mkdir -p "$in"
if [ ! -f "$in/huge.jpg" ]; then
    /usr/bin/python3 - "$w" "$h" <<'EOF' | cjpeg -quality 90 -outfile "$in/huge.jpg"
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
out = sys.stdout.buffer
out.write(b"P6\n%d %d\n255\n" % (w, h))
colours = [bytes(c) for c in ((200, 40, 40), (40, 160, 60), (30, 60, 200), (240, 230, 210))]
for y in range(h):
    band = y // 64
    row = b"".join(colours[(band + x // 64) % 4] * 64 for x in range(0, w, 64))
    out.write(row[: 3 * w])
EOF
fi
small=$BENCH_CACHE/huge-6000x4000
mkdir -p "$small"
if [ ! -f "$small/pic.jpg" ]; then
    convert -seed 1 -size 6000x4000 plasma:fractal -depth 8 ppm:- | cjpeg -quality 90 -outfile "$small/pic.jpg"
fi
out=$(mktemp -d /tmp/mirell-bench-huge-XXXXXX)
trap 'rm -rf "$out"' EXIT
need=$(( (w * h * 3) / 1048576 * 2 + 1024 ))
free=$(df -m --output=avail "$out" | tail -n1)
[ "$free" -gt "$need" ] || { echo "$out has ${free} MB free, $need needed" >&2; exit 1; }
cat "$in/huge.jpg" "$small/pic.jpg" >/dev/null

# The same pixels as djpeg gives, sampled (the BMPs are too large to hold).
"$cli" convert "$in/huge.jpg" "$out/a.bmp"
djpeg -bmp -outfile "$out/b.bmp" "$in/huge.jpg"
/usr/bin/python3 - "$out/a.bmp" "$out/b.bmp" "$w" "$h" <<'EOF'
import sys
a, b, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
row = (3 * w + 3) & ~3
with open(a, "rb") as fa, open(b, "rb") as fb:
    ha, hb = fa.read(54), fb.read(54)
    offa = int.from_bytes(ha[10:14], "little")
    offb = int.from_bytes(hb[10:14], "little")
    for y in sorted({0, 1, h // 3, h // 2, h - 2, h - 1}):
        fa.seek(offa + y * row); fb.seek(offb + y * row)
        ra, rb = fa.read(3 * w), fb.read(3 * w)
        worst = max(abs(p - q) for p, q in zip(ra, rb))
        if len(ra) != 3 * w or worst > 1:
            sys.exit("row %d differs from djpeg by %d" % (y, worst))
print("sampled rows equal djpeg's within 1", file=sys.stderr)
EOF
rm -f "$out/a.bmp" "$out/b.bmp"

runs=${RUNS:-3}
RUNS=$runs median_pair "rm -f '$out/a.bmp' && '$cli' convert '$in/huge.jpg' '$out/a.bmp'; rm -f '$out/a.bmp'" \
    "rm -f '$out/b.bmp' && djpeg -bmp -outfile '$out/b.bmp' '$in/huge.jpg'; rm -f '$out/b.bmp'"
big_ours=$MEDIAN_A big_ref=$MEDIAN_B
row "\`mirell-cli convert\` JPEG to BMP, $w × $h ($(( w * h / 1000000 )) MP), new file on disk, median of $runs" \
    "$big_ours" "\`djpeg -bmp\` of the same file" "$big_ref"
RUNS=$runs median_pair "rm -f '$out/a.bmp' && '$cli' convert '$small/pic.jpg' '$out/a.bmp'" \
    "rm -f '$out/b.bmp' && djpeg -bmp -outfile '$out/b.bmp' '$small/pic.jpg'"
mp_big=$(echo "scale=6; $w * $h / 1000000" | bc)
row "ms per megapixel, \`mirell-cli convert\` JPEG to BMP, 6000 × 4000 (24 MP), median of $runs" \
    "$(echo "scale=9; $MEDIAN_A / 24" | bc)" "\`djpeg -bmp\`, the same per megapixel" "$(echo "scale=9; $MEDIAN_B / 24" | bc)"
row "ms per megapixel, \`mirell-cli convert\` JPEG to BMP, $w × $h, median of $runs" \
    "$(echo "scale=9; $big_ours / $mp_big" | bc)" "\`djpeg -bmp\`, the same per megapixel" \
    "$(echo "scale=9; $big_ref / $mp_big" | bc)"
peak_mb "'$cli' convert '$in/huge.jpg' '$out/a.bmp'; rm -f '$out/a.bmp'"
row "peak memory of \`mirell-cli convert\` JPEG to BMP, $w × $h" "$PEAK_MB" \
    "the picture's own bytes ($w × $h × 3)" "$(echo "scale=1; $w * $h * 3 / 1048576" | bc)" MB
