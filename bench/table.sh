#!/usr/bin/env bash
# Renews the README's performance table in one command: runs every
# bench/*_reference.sh (or those named), one after the other so that they
# never measure each other, collects their ROW lines (format in
# bench/lib.sh) and prints the table in Markdown with R = reference ÷ ours,
# under a line naming the machine, its load at the start and the end, and
# the date.
#
#   bench/table.sh [--quick] [--out DIR] [SCRIPT...]
#   bench/table.sh --print [--out DIR] [SCRIPT...]
#
# SCRIPT is a path or a short name ("effects" for
# bench/effects_reference.sh). The scripts build nothing: they use the
# programs of build/release, which must be built first; the table stops
# before measuring anything when one of them is missing.
#
# --quick  RUNS=3, BENCH_SIZE=1500x1000, BENCH_COUNT=8, BENCH_QUICK=1: tries
#          the whole table in a few minutes; its figures are not the
#          README's (scripts that take no size keep their full inputs).
# --out    where each script's stdout (NAME.out), commentary (NAME.log) and
#          times and load (NAME.meta) are kept; default
#          /tmp/mirell-bench-table.
# --print  runs nothing: prints the table from what --out holds (of the
#          scripts named, else of all it holds, in the order they ran), so a
#          script that failed can be run again alone and the table put
#          together after; the first line then spans all their runs.
# RUNS, BENCH_SIZE and BENCH_COUNT from the environment are passed on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=/tmp/mirell-bench-table
quick=0
print_only=0
wanted=()
while [ $# -gt 0 ]; do
    case $1 in
    --quick) quick=1 ;;
    --print) print_only=1 ;;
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
    *) wanted+=("$1") ;;
    esac
    shift
done
scripts=()
for w in ${wanted[@]+"${wanted[@]}"}; do
    if [ "$print_only" = 1 ]; then
        # Only the name matters: what ran is in --out.
        n=$(basename "$w" .sh)
        [ -f "$out/$n.meta" ] || [ ! -f "$out/${n}_reference.meta" ] || n=${n}_reference
        scripts+=("$n")
    elif [ -f "$w" ]; then
        scripts+=("$(realpath "$w")")
    elif [ -f "$root/bench/${w}_reference.sh" ]; then
        scripts+=("$root/bench/${w}_reference.sh")
    elif [ -f "$root/bench/$w" ]; then
        scripts+=("$root/bench/$w")
    else
        echo "table.sh: no script $w (looked for $w, bench/${w}_reference.sh, bench/$w)" >&2
        exit 2
    fi
done
load() { cut -d' ' -f1 /proc/loadavg; }
# A script counts only when it ended well and every row carries figures.
rows_bad() {
    awk -F'\t' '$1 == "ROW" {
            n++
            num = "^([0-9]+([.][0-9]*)?|[.][0-9]+)([eE][-+]?[0-9]+)?$"
            if (NF < 5 || !($3 ~ num || $3 == "-") || !($5 ~ num || $5 == "-")) b++
        } END { print (n == 0 || b > 0) ? "bad" : "" }' "$1"
}

if [ "$print_only" = 0 ]; then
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
    names=()
    for s in "${scripts[@]}"; do
        name=$(basename "$s" .sh)
        names+=("$name")
        echo "== ${s#"$root"/} (RUNS=$RUNS, load $(load))" >&2
        t0=$(date +%s) l0=$(load)
        if (cd "$root" && bash "$s") >"$out/$name.out" 2> >(tee "$out/$name.log" >&2); then
            rc=0
        else
            rc=$?
        fi
        t1=$(date +%s)
        echo "$t0 $t1 $l0 $(load) $RUNS $rc $quick" >"$out/$name.meta"
        echo "== ${s#"$root"/}: exit $rc after $((t1 - t0)) s" >&2
    done
else
    names=()
    for s in "${scripts[@]}"; do names+=("$(basename "$s" .sh)"); done
    if [ ${#names[@]} -eq 0 ]; then
        mapfile -t names < <(for f in "$out"/*.meta; do
            [ -f "$f" ] && echo "$(cut -d' ' -f1 "$f") $(basename "$f" .meta)"
        done | sort -n | cut -d' ' -f2)
    fi
    [ ${#names[@]} -gt 0 ] || {
        echo "table.sh: nothing measured in $out" >&2
        exit 2
    }
fi

ok=()
failed=()
for name in "${names[@]}"; do
    if [ ! -f "$out/$name.meta" ] || [ "$(cut -d' ' -f6 "$out/$name.meta")" != 0 ] ||
        [ -n "$(rows_bad "$out/$name.out")" ]; then
        failed+=("bench/$name.sh")
    else
        ok+=("$name")
    fi
done

# The first line: the span of the runs, the load when the first began and
# the last ended (and its range over every script's start and end when
# they were put together from several sessions).
read -r t_first t_last load_start load_end load_lo load_hi secs runs_seen any_quick < <(
    for name in "${names[@]}"; do [ -f "$out/$name.meta" ] && cat "$out/$name.meta"; done | awk '
        NR == 1 || $1 < t0 { t0 = $1; l0 = $3 }
        NR == 1 || $2 > t1 { t1 = $2; l1 = $4 }
        NR == 1 || $3 < lo { lo = $3 } $4 < lo { lo = $4 }
        NR == 1 || $3 > hi { hi = $3 } $4 > hi { hi = $4 }
        { sum += $2 - $1; if (!($5 in seen)) { seen[$5]; r = r (r == "" ? "" : "/") $5 } if ($7 == 1) q = 1 }
        END { if (NR) print t0, t1, l0, l1, lo, hi, sum, r, q + 0 }') || true
if [ -z "${t_first:-}" ]; then
    echo "table.sh: no run of ${names[*]} recorded in $out" >&2
    exit 2
fi
span=$(date -u -d "@$t_first" '+%Y-%m-%d %H:%M')–$(date -u -d "@$t_last" '+%H:%M')
took=$([ "$secs" -lt 120 ] && echo "$secs s" || echo "$(((secs + 30) / 60)) min")
range=""
[ "$((t_last - t_first))" -gt "$((secs + 60))" ] && range=", between $load_lo and $load_hi over the scripts"
cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
os=$(. /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-Linux}" || echo Linux)
echo "Renewed with \`bench/table.sh\`$([ "$any_quick" = 1 ] && echo " --quick") on $span UTC ($took of measuring): $os, $(nproc) cores (${cpu:-unknown CPU}), load average $load_start at the start and $load_end at the end$range; medians of RUNS=$runs_seen alternating rounds unless a row says fewer; R = reference ÷ ours (above 1: Mirell is faster or smaller)."
echo
echo "| what is measured | Mirell | reference | R |"
echo "| --- | --- | --- | --- |"
for name in "${ok[@]}"; do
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
                # Two significant digits at least, so a ratio to memcpy far
                # below 1 does not print as 0.00.
                r = sprintf(q >= 100 ? "%.0f" : q >= 10 ? "%.1f" : q >= 0.1 ? "%.2f" : "%.2g", q)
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
