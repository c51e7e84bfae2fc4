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

# row WHAT OURS REFERENCE-COMMAND REFERENCE-FIGURE UNIT
row() {
    printf 'ROW\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "${5:-s}"
}
