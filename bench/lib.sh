#!/usr/bin/env bash
# Shared by the side-by-side bench scripts (bench/*_reference.sh), which
# bench/table.sh runs to renew the README's performance table.
#
# A script prints its human commentary on stderr and, on stdout, one line per
# table row:
#   ROW<TAB>what is measured<TAB>our figure<TAB>reference command<TAB>its figure<TAB>unit
# Figures are medians; "-" stands for a row without a reference. The unit is
# "s" (wall seconds) or "MB" (peak resident memory); R is always the
# reference's figure divided by ours, so R > 1 means we are ahead.

# Runs two commands alternately RUNS times (default 5), so that a change of
# load on a shared machine falls on both, and sets MEDIAN_A and MEDIAN_B to
# the medians of their wall times in seconds. Commands are strings run by
# bash -c with their output discarded; a failing command aborts the script.
median_pair() {
    local a=$1 b=$2 runs=${RUNS:-5} i s e
    local -a ta=() tb=()
    for ((i = 0; i < runs; i++)); do
        s=$(date +%s.%N); bash -c "$a" >/dev/null 2>&1 || { echo "failed: $a" >&2; exit 1; }
        e=$(date +%s.%N); ta+=("$(echo "$e - $s" | bc)")
        s=$(date +%s.%N); bash -c "$b" >/dev/null 2>&1 || { echo "failed: $b" >&2; exit 1; }
        e=$(date +%s.%N); tb+=("$(echo "$e - $s" | bc)")
    done
    MEDIAN_A=$(printf '%s\n' "${ta[@]}" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
    MEDIAN_B=$(printf '%s\n' "${tb[@]}" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
}

# The median wall time of one command run RUNS times, in MEDIAN.
median_of() {
    local a=$1 runs=${RUNS:-5} i s e
    local -a t=()
    for ((i = 0; i < runs; i++)); do
        s=$(date +%s.%N); bash -c "$a" >/dev/null 2>&1 || { echo "failed: $a" >&2; exit 1; }
        e=$(date +%s.%N); t+=("$(echo "$e - $s" | bc)")
    done
    MEDIAN=$(printf '%s\n' "${t[@]}" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
}

# Peak resident memory of one run of a command, in MB, in PEAK_MB.
peak_mb() {
    local f
    f=$(mktemp)
    /usr/bin/time -o "$f" -f '%M' bash -c "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; rm -f "$f"; exit 1; }
    PEAK_MB=$(echo "scale=1; $(tail -n1 "$f") / 1024" | bc)
    rm -f "$f"
}

# The median of three peak_mb runs of a command, in PEAK3.
peak3() {
    local a b c
    peak_mb "$1"; a=$PEAK_MB
    peak_mb "$1"; b=$PEAK_MB
    peak_mb "$1"; c=$PEAK_MB
    PEAK3=$(printf '%s\n' "$a" "$b" "$c" | sort -g | sed -n 2p)
}

# row WHAT OURS REFERENCE-COMMAND REFERENCE-FIGURE UNIT
row() {
    printf 'ROW\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "${5:-s}"
}

# Variables bench/table.sh sets and a script may honour:
#   RUNS          rounds behind each median (default 5; --quick: 3)
#   BENCH_SIZE    WxH of the single-picture rows (default 6000x4000)
#   BENCH_COUNT   files in the folder-wide rows (each script says its default)
#   BENCH_QUICK   1 under --quick: scripts may shrink their inputs further
# Inputs made once go under BENCH_CACHE (default /tmp/mirell-bench-cache), in
# a folder named after what they depend on, so that a quick run never reuses
# a full-size file under the same name.
BENCH_CACHE=${BENCH_CACHE:-/tmp/mirell-bench-cache}
BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_BUILD=$BENCH_ROOT/build/release

# needs FILE... : stops the script with a clear message when a build/release
# program it uses is missing (scripts build nothing).
needs() {
    local f
    for f in "$@"; do
        [ -x "$BENCH_BUILD/$f" ] || {
            echo "missing $BENCH_BUILD/$f: build it first (cmake --preset release && cmake --build --preset release)" >&2
            exit 2
        }
    done
}

# Seconds of one run of a command string (bash -c, output discarded), in
# ELAPSED; a failing command aborts the script.
time_once() {
    local s e
    s=$(date +%s.%N)
    bash -c "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
    e=$(date +%s.%N)
    ELAPSED=$(echo "$e - $s" | bc)
}

# One run of a Google Benchmark program with the given arguments; prints
# "name<TAB>seconds per iteration" for each benchmark, real time unless
# GBENCH_TIME=cpu. A benchmark that reports an error aborts the script.
gbench_run() {
    local bin=$1 out
    shift
    out=$("$bin" --benchmark_format=csv "$@" 2>/dev/null) || { echo "failed: $bin $*" >&2; exit 1; }
    awk -F, -v col="$([ "${GBENCH_TIME:-real}" = cpu ] && echo 4 || echo 3)" '
        NR == 1 || $1 !~ /^"/ { next }
        $9 == "true" { print "benchmark error: " $0 > "/dev/stderr"; bad = 1; next }
        {
            gsub(/"/, "", $1)
            f = ($5 == "ns") ? 1e-9 : ($5 == "us") ? 1e-6 : ($5 == "ms") ? 1e-3 : 1
            printf "%s\t%.9f\n", $1, $col * f
        }
        END { exit bad }' <<<"$out" || exit 1
}

# tally NAME SECONDS collects one round's figure; tally_median NAME sets
# MEDIAN to the median of everything collected under NAME.
declare -gA TALLY=()
tally() {
    TALLY[$1]+="$2 "
}
tally_median() {
    [ -n "${TALLY[$1]:-}" ] || { echo "nothing measured for $1" >&2; exit 1; }
    # shellcheck disable=SC2086 # the list is split on purpose
    MEDIAN=$(printf '%s\n' ${TALLY[$1]} | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
}

# tally_gbench BIN ARGS... : one run of a benchmark program, every benchmark's
# figure tallied under its own name.
tally_gbench() {
    local name secs lines
    lines=$(gbench_run "$@") || exit 1
    while IFS=$'\t' read -r name secs; do
        [ -n "$name" ] && tally "$name" "$secs"
    done <<<"$lines"
}

# many_jpegs N: paths of N copies of one 4000 × 3000 JPEG (q90, an
# ImageMagick plasma picture) in JPEGS, made once under BENCH_CACHE and read
# into the page cache, so every run finds them alike.
many_jpegs() {
    local n=$1 d=$BENCH_CACHE/jpegs-4000x3000 i f
    mkdir -p "$d"
    [ -f "$d/one.jpg" ] || convert -seed 1 -size 4000x3000 plasma:fractal -quality 90 "$d/one.jpg"
    JPEGS=()
    for ((i = 1; i <= n; i++)); do
        f=$d/p$(printf %03d "$i").jpg
        [ -f "$f" ] || cp "$d/one.jpg" "$f"
        JPEGS+=("$f")
    done
    cat "${JPEGS[@]}" >/dev/null
}

# distinct_jpegs N: paths of N 4000 × 3000 JPEGs (q90) in JPEGS, each the
# plasma picture of many_jpegs rolled by its own offset, so that no two hold
# the same pixels (a page that shows one picture twice may hold it once);
# made once under BENCH_CACHE, several at a time, and read into the page
# cache.
distinct_jpegs() {
    local n=$1 d=$BENCH_CACHE/distinct-jpegs-4000x3000 i f
    mkdir -p "$d"
    [ -f "$d/one.jpg" ] || convert -seed 1 -size 4000x3000 plasma:fractal -quality 90 "$d/one.jpg"
    JPEGS=()
    for ((i = 1; i <= n; i++)); do
        JPEGS+=("$d/d$(printf %03d "$i").jpg")
    done
    for ((i = 1; i <= n; i++)); do
        f=$d/d$(printf %03d "$i").jpg
        [ -f "$f" ] || echo "$i"
    done | xargs -r -P 4 -I{} sh -c \
        'convert "$1/one.jpg" -roll "+$(({} * 37))+$(({} * 23))" -quality 90 "$1/d$(printf %03d {}).jpg"' \
        _ "$d"
    cat "${JPEGS[@]}" >/dev/null
}
