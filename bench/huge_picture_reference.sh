#!/usr/bin/env bash
# Pictures past the old 2 GB block: a HUGE_SIZE JPEG (default 30000 × 30000,
# 900 megapixels, 2.5 GB of pixels; flat 64-pixel squares of a few colours,
# written by cjpeg from a PPM made on the fly) converted by `mirell-cli
# convert` to BMP beside `djpeg -bmp` of the same file, both writing a new
# file on disk, and opened whole (`mirell-cli apply invert`: the picture in
# memory, as the GUI opens it, turned and written as BMP) beside the same
# djpeg. Then the time per megapixel of that whole-picture open at 1, 24,
# 100, 400 and 700 megapixels (pictures of the same kind), beside djpeg's,
# so the rows show whether the cost stays linear. Peak resident memory of
# the large conversion beside the picture's own bytes. The outputs are
# removed after every run (each is as large as the picture); the script
# checks the free space and memory first. A sample of rows of our BMP is
# compared with djpeg's before anything is timed. Run it alone: the large
# pictures take several GB.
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
# squares W H OUT: the flat squares picture of W × H as a JPEG.
squares() {
    /usr/bin/python3 - "$1" "$2" <<'EOF' | cjpeg -quality 90 -outfile "$3"
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
out = sys.stdout.buffer
out.write(b"P6\n%d %d\n255\n" % (w, h))
colours = [bytes(c) for c in ((200, 40, 40), (40, 160, 60), (30, 60, 200), (240, 230, 210))]
rows = [b"".join(colours[(b + x // 64) % 4] * 64 for x in range(0, w, 64))[: 3 * w] for b in range(4)]
for y in range(h):
    out.write(rows[(y // 64) % 4])
EOF
}
[ -f "$in/huge.jpg" ] || squares "$w" "$h" "$in/huge.jpg"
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
avail=$(awk '/MemAvailable/ {print int($2 / 1024)}' /proc/meminfo)
[ "$avail" -gt $(( (w * h * 3) / 1048576 + 1024 )) ] ||
    { echo "${avail} MB of memory available, too little for a $w × $h picture" >&2; exit 1; }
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
row "time per megapixel, \`mirell-cli convert\` JPEG to BMP, 6000 × 4000 (24 MP), median of $runs" \
    "$(echo "scale=9; $MEDIAN_A / 24" | bc)" "\`djpeg -bmp\`, the same per megapixel" "$(echo "scale=9; $MEDIAN_B / 24" | bc)"
row "time per megapixel, \`mirell-cli convert\` JPEG to BMP, $w × $h, median of $runs" \
    "$(echo "scale=9; $big_ours / $mp_big" | bc)" "\`djpeg -bmp\`, the same per megapixel" \
    "$(echo "scale=9; $big_ref / $mp_big" | bc)"
RUNS=$runs median_pair "rm -f '$out/a.bmp' && '$cli' apply invert '$in/huge.jpg' '$out/a.bmp'; rm -f '$out/a.bmp'" \
    "rm -f '$out/b.bmp' && djpeg -bmp -outfile '$out/b.bmp' '$in/huge.jpg'; rm -f '$out/b.bmp'"
row "\`mirell-cli apply invert\` JPEG to BMP (opened whole), $w × $h, new file on disk, median of $runs" \
    "$MEDIAN_A" "\`djpeg -bmp\` of the same file" "$MEDIAN_B"

# The whole-picture open per megapixel, from 1 to 700 megapixels.
for side in 1000x1000 6000x4000 10000x10000 20000x20000 26458x26458; do
    sw=${side%x*} sh=${side#*x}
    pic=$BENCH_CACHE/huge-$side/squares.jpg
    mkdir -p "$(dirname "$pic")"
    [ -f "$pic" ] || squares "$sw" "$sh" "$pic"
    mp=$(echo "scale=6; $sw * $sh / 1000000" | bc)
    RUNS=$runs median_pair "rm -f '$out/a.bmp' && '$cli' apply invert '$pic' '$out/a.bmp'; rm -f '$out/a.bmp'" \
        "rm -f '$out/b.bmp' && djpeg -bmp -outfile '$out/b.bmp' '$pic'; rm -f '$out/b.bmp'"
    row "time per megapixel, \`mirell-cli apply invert\` JPEG to BMP (opened whole), $sw × $sh ($(printf %.0f "$mp") MP), median of $runs" \
        "$(echo "scale=9; $MEDIAN_A / $mp" | bc)" "\`djpeg -bmp\`, the same per megapixel" \
        "$(echo "scale=9; $MEDIAN_B / $mp" | bc)"
done
peak_mb "'$cli' convert '$in/huge.jpg' '$out/a.bmp'; rm -f '$out/a.bmp'"
row "peak memory of \`mirell-cli convert\` JPEG to BMP, $w × $h" "$PEAK_MB" \
    "the picture's own bytes ($w × $h × 3)" "$(echo "scale=1; $w * $h * 3 / 1048576" | bc)" MB
