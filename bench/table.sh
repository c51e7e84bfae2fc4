#!/usr/bin/env bash
# Renews the README's performance table in one command: runs every
# bench/*_reference.sh (or those named), one after the other so that they
# never measure each other, collects their ROW lines (format in
# bench/lib.sh) and prints the table in Markdown with R = reference ÷ ours,
# under a line naming the machine, its load at the start and the end, and
# the date.
#
#   bench/table.sh [--quick] [--out DIR] [SCRIPT...]
#
# SCRIPT is a path or a short name ("effects" for
# bench/effects_reference.sh). The scripts build nothing: they use the
# programs of build/release, which must be built first; the table stops
# before measuring anything when one of them is missing.
#
# --quick  RUNS=3, BENCH_SIZE=1500x1000, BENCH_COUNT=8, BENCH_QUICK=1: tries
#          the whole table in a few minutes; its figures are not the
#          README's (scripts that take no size keep their full inputs).
# --out    where each script's stdout (NAME.out) and commentary (NAME.log)
#          are kept; default /tmp/mirell-bench-table.
# RUNS, BENCH_SIZE and BENCH_COUNT from the environment are passed on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=/tmp/mirell-bench-table
quick=0
scripts=()
while [ $# -gt 0 ]; do
    case $1 in
    --quick) quick=1 ;;
    --out)
        out=${2:?--out needs a folder}
        shift
        ;;
    -h | --help)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "table.sh: unknown option $1 (see --help)" >&2
        exit 2
        ;;
    *)
        if [ -f "$1" ]; then
            scripts+=("$(realpath "$1")")
        elif [ -f "$root/bench/$1_reference.sh" ]; then
            scripts+=("$root/bench/$1_reference.sh")
        elif [ -f "$root/bench/$1" ]; then
            scripts+=("$root/bench/$1")
        else
            echo "table.sh: no script $1 (looked for $1, bench/$1_reference.sh, bench/$1)" >&2
            exit 2
        fi
        ;;
    esac
    shift
done
if [ ${#scripts[@]} -eq 0 ]; then
    for s in "$root"/bench/*_reference.sh; do
        [ -f "$s" ] && scripts+=("$s")
    done
fi
[ ${#scripts[@]} -gt 0 ] || {
    echo "table.sh: no bench/*_reference.sh to run" >&2
    exit 2
}

if [ "$quick" = 1 ]; then
    export RUNS=${RUNS:-3} BENCH_SIZE=${BENCH_SIZE:-1500x1000} BENCH_COUNT=${BENCH_COUNT:-8} BENCH_QUICK=1
else
    export RUNS=${RUNS:-5}
fi

# The build/release programs every script names, by path or through
# lib.sh's `needs`, checked before anything is measured.
missing=()
for s in "${scripts[@]}"; do
    while read -r p; do
        [ -n "$p" ] && [ ! -x "$root/$p" ] && missing+=("$p (for ${s#"$root"/})")
    done < <({
        grep -o 'build/release/[A-Za-z0-9_./-]*[A-Za-z0-9_]' "$s" || true
        sed -n 's/^[[:space:]]*needs[[:space:]]\+//p' "$s" | tr ' ' '\n' | grep -E '^[A-Za-z0-9_./-]+$' |
            sed 's|^|build/release/|' || true
    } | sort -u)
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "table.sh: these programs are missing; build them first" >&2
    echo "  (cmake --preset release && cmake --build --preset release):" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 2
fi

mkdir -p "$out"
load() { cut -d' ' -f1 /proc/loadavg; }
load_start=$(load)
date_start=$(date -u '+%Y-%m-%d %H:%M')
t_start=$(date +%s)
ok=()
failed=()
for s in "${scripts[@]}"; do
    name=$(basename "$s" .sh)
    echo "== ${s#"$root"/} (RUNS=$RUNS, load $(load))" >&2
    t0=$(date +%s)
    if (cd "$root" && bash "$s") >"$out/$name.out" 2> >(tee "$out/$name.log" >&2); then
        rc=0
    else
        rc=$?
    fi
    echo "== ${s#"$root"/}: exit $rc after $(($(date +%s) - t0)) s" >&2
    # A script counts only when it ends well and every row carries figures.
    bad=$(awk -F'\t' '$1 == "ROW" {
            n++
            num = "^([0-9]+([.][0-9]*)?|[.][0-9]+)([eE][-+]?[0-9]+)?$"
            if (NF < 5 || !($3 ~ num || $3 == "-") || !($5 ~ num || $5 == "-")) b++
        } END { print (n == 0 || b > 0) ? "bad" : "" }' "$out/$name.out")
    if [ "$rc" -ne 0 ] || [ -n "$bad" ]; then
        failed+=("${s#"$root"/}")
    else
        ok+=("$s")
    fi
done
load_end=$(load)
minutes=$((($(date +%s) - t_start + 59) / 60))
date_end=$(date -u '+%H:%M')

cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
os=$(. /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-Linux}" || echo Linux)
echo "Renewed with \`bench/table.sh\`$([ "$quick" = 1 ] && echo " --quick") on $date_start–$date_end UTC ($minutes min): $os, $(nproc) cores (${cpu:-unknown CPU}), load average $load_start at the start and $load_end at the end; medians of RUNS=$RUNS alternating rounds unless a row says fewer; R = reference ÷ ours (above 1: Mirell is faster or smaller)."
echo
echo "| what is measured | Mirell | reference | R |"
echo "| --- | --- | --- | --- |"
for s in "${ok[@]}"; do
    name=$(basename "$s" .sh)
    echo "| **\`bench/$name.sh\`** | | | |"
    awk -F'\t' '
        function fmt(v, u) {
            if (v == "-") return "—"
            v += 0
            if (u == "s") {
                if (v >= 100) return sprintf("%.0f s", v)
                if (v >= 10) return sprintf("%.1f s", v)
                if (v >= 1) return sprintf("%.2f s", v)
                v *= 1000
                if (v >= 10) return sprintf("%.0f ms", v)
                if (v >= 1) return sprintf("%.1f ms", v)
                return sprintf("%.2f ms", v)
            }
            if (u == "MB") return sprintf(v >= 100 ? "%.0f MB" : "%.1f MB", v)
            return v " " u
        }
        function cell(t) { gsub(/\|/, "\\|", t); return t }
        $1 == "ROW" {
            u = ($6 == "") ? "s" : $6
            ref = ($4 == "-") ? "—" : cell($4) ($5 == "-" ? "" : ": " fmt($5, u))
            r = "—"
            if ($3 != "-" && $5 != "-" && $3 + 0 > 0) {
                q = $5 / $3
                r = sprintf(q >= 100 ? "%.0f" : q >= 10 ? "%.1f" : "%.2f", q)
            }
            printf "| %s | %s | %s | %s |\n", cell($2), fmt($3, u), ref, r
        }' "$out/$name.out"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo
    echo "Not renewed (the script failed or printed no figures; see its .log in $out): ${failed[*]}"
    echo "table.sh: failed: ${failed[*]}" >&2
    exit 1
fi
