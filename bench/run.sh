#!/usr/bin/env bash
# Times the ray tracer against its literal-scan build on generated scenes,
# checks that both write the same bytes, and prints each goal as met or not.
#
# usage: bench/run.sh [--quick]
#   --quick (or BENCH_QUICK=1)  fewer runs and shorter limits, for a first look
#   BENCH_KEEP=1                keep the scenes and images and print where
#
# Exit status: 1 when the two programs write different bytes for any scene,
# 2 when they cannot be built or run. A goal that is not met is printed as
# NOT MET and leaves the status alone: timings vary between machines, the
# bytes must not.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quick=${BENCH_QUICK:-0}
for arg in "$@"; do
    case $arg in
        --quick) quick=1 ;;
        *)
            echo "usage: bench/run.sh [--quick]" >&2
            exit 2
            ;;
    esac
done

# Runs alternate literal, indexed, indexed, literal, ... until the budget of
# counted seconds is spent; a run longer than the timeout is stopped.
if [[ $quick == 1 ]]; then
    runs=(--budget 5 --min-runs 1 --max-runs 3)
    timeout=30
    crop_rows=3
else
    runs=(--budget 20 --min-runs 3 --max-runs 10)
    timeout=120
    crop_rows=6
fi

# Peak memory comes from GNU time: a child forked from python would count the
# interpreter's own pages. The script installs nothing: it names what is
# missing and stops.
missing=() packages=()
for need in /usr/bin/time:time python3:python3 cmp:diffutils cmake:cmake ninja:ninja-build; do
    tool=${need%%:*}
    if ! command -v "$tool" >/dev/null; then
        missing+=("$tool")
        packages+=("${need#*:}")
    fi
done
if ((${#missing[@]})); then
    echo "bench/run.sh: missing: ${missing[*]}" >&2
    echo "install with: apt-get install ${packages[*]}" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/raytrace-bench.XXXXXX")
if [[ ${BENCH_KEEP:-0} == 1 ]]; then
    echo "scenes and images are kept in $work"
else
    trap 'rm -rf "$work"' EXIT
fi

# The programs and the generator, Release, from this checkout.
cd "$root"
if ! { cmake --preset bench && cmake --build --preset bench --target raytrace raytrace_literal scenegen &&
    cmake --preset bench-unity && cmake --build --preset bench-unity --target raytrace_literal; } \
    >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "bench/run.sh: the build failed" >&2
    exit 2
fi
literal=$root/build/bench/raytrace_literal
# The literal program as one translation unit: how fast a plain single-file
# build of the same code is, so the literal reference is not a slow one.
unity=$root/build/bench-unity/raytrace_literal
indexed=$root/build/bench/raytrace
scenegen=$root/build/bench/bench/scenegen

declare -A status median rss count bytes sideBySide
differ=0

# generate NAME SCENEGEN-ARGUMENTS...: the same scene.txt for both programs.
generate() {
    local name=$1
    shift
    mkdir -p "$work/$name/literal" "$work/$name/indexed"
    "$scenegen" "$@" >"$work/$name/literal/scene.txt"
    cp "$work/$name/literal/scene.txt" "$work/$name/indexed/scene.txt"
}

# measure NAME PROGRAMS [OPTIONS...]: times "literal", "indexed" or "both"
# on the scene NAME, in turns when both.
measure() {
    local name=$1 which=$2
    shift 2
    local pairs=()
    [[ $which == indexed ]] || pairs+=("$work/$name/literal" "$literal")
    [[ $which == literal ]] || pairs+=("$work/$name/indexed" "$indexed")
    local out
    echo "  timing $name ($which)" >&2
    out=$(python3 "$root/bench/alternate.py" "${runs[@]}" --timeout "$timeout" "$@" "${pairs[@]}") || exit 2
    local program s m r n
    for program in literal indexed; do
        if [[ $which == both || $which == "$program" ]]; then
            read -r s m r n
            status[$name/$program]=$s
            median[$name/$program]=$m
            rss[$name/$program]=$r
            count[$name/$program]=$n
        fi
    done <<<"$out"
    local label forward backward rounds
    if read -r label forward backward rounds < <(sed -n 3p <<<"$out") && [[ $label == pairs ]]; then
        sideBySide[$name]=$forward
    fi
}

# against_unity NAME: times the literal build against its one-file build on
# the scene NAME, in turns, and keeps the time of the one-file build.
against_unity() {
    local name=$1 out s m r n
    mkdir -p "$work/$name/unity"
    cp "$work/$name/literal/scene.txt" "$work/$name/unity/scene.txt"
    echo "  timing $name (literal against its one-file build)" >&2
    out=$(python3 "$root/bench/alternate.py" "${runs[@]}" --timeout "$timeout" \
        "$work/$name/literal" "$literal" "$work/$name/unity" "$unity") || exit 2
    local first second
    first=$(sed -n 1p <<<"$out")
    second=$(sed -n 2p <<<"$out")
    read -r s m r n <<<"$first"
    status[$name/paired]=$s
    median[$name/paired]=$m
    read -r s m r n <<<"$second"
    status[$name/unity]=$s
    median[$name/unity]=$m
    local label forward backward rounds
    if read -r label forward backward rounds < <(sed -n 3p <<<"$out") && [[ $label == pairs ]]; then
        sideBySide[$name/unity]=$backward
    fi
    if [[ $s == ok ]] && ! cmp -s "$work/$name/literal/test.tga" "$work/$name/unity/test.tga"; then
        differ=1
        echo "bench/run.sh: $name: the one-file build wrote other bytes than the literal build" >&2
    fi
}

# compare NAME: both images of the scene must be the same file.
compare() {
    local name=$1
    if [[ ${status[$name/literal]} != ok || ${status[$name/indexed]} != ok ]]; then
        bytes[$name]="not compared: a run was stopped"
    elif cmp -s "$work/$name/literal/test.tga" "$work/$name/indexed/test.tga"; then
        bytes[$name]=identical
    else
        bytes[$name]=DIFFERENT
        differ=1
        echo "bench/run.sh: $name: the indexed program wrote other bytes than the literal scan:" >&2
        cmp "$work/$name/literal/test.tga" "$work/$name/indexed/test.tga" >&2 || true
    fi
}

calc() { awk "BEGIN { printf \"$1\", $2 }"; }
holds() { awk "BEGIN { exit !($1) }"; }

# seconds NAME PROGRAM: the median time as text, or the limit it went past.
seconds() {
    local key=$1/$2
    if [[ ${status[$key]} == ok ]]; then
        calc "%.4f s" "${median[$key]}"
    else
        echo ">${timeout} s"
    fi
}

# perpixel NAME PROGRAM PIXELS: microseconds a pixel, or a lower bound.
perpixel() {
    local key=$1/$2
    if [[ ${status[$key]} == ok ]]; then
        calc "%.3f us/px" "${median[$key]} * 1e6 / $3"
    else
        calc ">%.3f us/px" "$timeout * 1e6 / $3"
    fi
}

table=()
row() { table+=("$(printf '%-28s %-15s %-15s %-9s %-22s %s' "$@")"); }

# speed NAME GOAL GOALTEXT: one row with the speed-up of the indexed program.
speed() {
    local name=$1 goal=$2 goaltext=$3 ratio result
    if [[ ${status[$name/literal]} == ok && ${status[$name/indexed]} == ok ]]; then
        ratio=$(calc "%.2f" "${sideBySide[$name]:-${median[$name/literal]} / ${median[$name/indexed]}}")
        if [[ $goal == - ]]; then
            result=""
        else
            holds "$ratio >= $goal" && result=met || result="NOT MET"
        fi
        ratio=${ratio}x
    elif [[ ${status[$name/literal]} == ok ]]; then
        ratio="<$(calc "%.2f" "${median[$name/literal]} / $timeout")x"
        result="NOT MET"
    else
        ratio="?"
        result="not measured"
    fi
    row "$4" "$(seconds "$name" literal)" "$(seconds "$name" indexed)" "$ratio" "$goaltext" "$result"
}

echo "generating scenes and timing (literal = plain scan, indexed = the program):" >&2
generate example example
measure example both --max-runs 30
compare example

generate sparse20 sparse20
measure sparse20 both
compare sparse20
against_unity sparse20

generate dense2000 dense2000
measure dense2000 both
compare dense2000
against_unity dense2000

# The literal scan of the large density scene would take an hour or more, so
# it traces only the bottom rows of that scene; the indexed program traces
# those rows too, for the bytes, and then the whole image, for the time.
generate density-small density --size 320x240
measure density-small both
compare density-small
generate density-rows density --size 3200x2400 --rows "$crop_rows"
measure density-rows both --min-runs 1
compare density-rows
generate density-large density --size 3200x2400
measure density-large indexed --min-runs 1
if [[ ${status[density-large/indexed]} == ok ]]; then
    # The first rows of the whole image, past the 18-byte header.
    if cmp -s -i 18 -n $((crop_rows * 3200 * 3)) "$work/density-rows/literal/test.tga" \
        "$work/density-large/indexed/test.tga"; then
        bytes[density-large]="identical in the first $crop_rows rows"
    else
        bytes[density-large]=DIFFERENT
        differ=1
        echo "bench/run.sh: density-large: the first $crop_rows rows differ from the literal scan" >&2
    fi
else
    bytes[density-large]="not compared: the run was stopped"
fi

generate size-256 size --size 256x256
measure size-256 both
compare size-256
generate size-4096 size --size 4096x4096
measure size-4096 both --min-runs 1
compare size-4096

small_pixels=$((320 * 240))
rows_pixels=$((crop_rows * 3200))
large_pixels=$((3200 * 2400))

row scene literal indexed ratio goal result
speed example 2 ">= 2x" "example 320x240"
speed sparse20 10 ">= 10x" "sparse20 1920x1080"
speed dense2000 100 ">= 100x" "dense2000 640x480"
speed density-small - "" "density 200 on 320x240"
row "density 20000 on 3200x2400" "$(perpixel density-rows literal "$rows_pixels")*" \
    "$(perpixel density-large indexed "$large_pixels")" "" "" ""

# Growth of the time a pixel takes, from the small density scene to the large.
literal_growth=$(calc "%.1f" "(${median[density-rows/literal]} / $rows_pixels) / (${median[density-small/literal]} / $small_pixels)")x
if [[ ${status[density-rows/literal]} != ok ]]; then
    literal_growth=">$literal_growth"
fi
if [[ ${status[density-large/indexed]} == ok ]]; then
    growth=$(calc "%.2f" "(${median[density-large/indexed]} / $large_pixels) / (${median[density-small/indexed]} / $small_pixels)")
    holds "$growth <= 1.5" && result=met || result="NOT MET"
    growth=${growth}x
else
    growth=">$(calc "%.1f" "($timeout / $large_pixels) / (${median[density-small/indexed]} / $small_pixels)")x"
    result="NOT MET"
fi
row "density growth per pixel" "$literal_growth" "$growth" "" "indexed <= 1.5x" "$result"

# The literal build against its one-file build: at least 0.9 as fast.
for name in sparse20 dense2000; do
    # Both times from the same alternating runs.
    if [[ ${status[$name/paired]} == ok && ${status[$name/unity]} == ok ]]; then
        ratio=$(calc "%.2f" "${sideBySide[$name/unity]:-${median[$name/unity]} / ${median[$name/paired]}}")
        holds "$ratio >= 0.9" && result=met || result="NOT MET"
        row "literal vs one-file, $name" "$(seconds "$name" paired)" "$(seconds "$name" unity)" "${ratio}x" \
            ">= 0.9x" "$result"
    else
        row "literal vs one-file, $name" "$(seconds "$name" paired)" "$(seconds "$name" unity)" "?" ">= 0.9x" \
            "not measured"
    fi
done

row "size 256x256 peak RSS" "${rss[size-256/literal]} KB" "${rss[size-256/indexed]} KB" "" "" ""
row "size 4096x4096 peak RSS" "${rss[size-4096/literal]} KB" "${rss[size-4096/indexed]} KB" "" "" ""
literal_extra=$((rss[size-4096/literal] - rss[size-256/literal]))
indexed_extra=$((rss[size-4096/indexed] - rss[size-256/indexed]))
((indexed_extra <= 2048)) && result=met || result="NOT MET"
row "size growth of peak RSS" "${literal_extra} KB" "${indexed_extra} KB" "" "indexed <= 2048 KB" "$result"

echo
printf '%s\n' "${table[@]}"
echo
runs_text=""
for name in example sparse20 dense2000 density-small density-rows size-4096; do
    runs_text+=" $name ${count[$name/literal]},"
done
echo "Times are wall-clock medians of alternating runs (runs of each program:${runs_text%,})."
echo "ratio = literal time / indexed time, the median over the rounds of the two runs made side by side."
echo "literal vs one-file: ratio = one-file time / literal time, the same way; in that row the one-file"
echo "  build's time stands in the indexed column."
echo "* density 20000 on 3200x2400: the literal scan is timed on the bottom $crop_rows rows of that scene"
echo "  (the same spheres and lights); the whole image would take about 2400/$crop_rows times as long."
echo "  The literal growth per pixel is expected near 100x: 100 times the spheres at the same density."
if [[ ${status[density-large/indexed]} != ok ]]; then
    echo "  The indexed program was stopped after $timeout s on the whole 3200x2400 image: its figures are bounds."
fi
echo
for name in example sparse20 dense2000 density-small density-rows density-large size-256 size-4096; do
    printf 'bytes %-14s %s\n' "$name" "${bytes[$name]}"
done
if ((differ)); then
    echo "FAILED: the indexed program wrote other bytes than the literal scan" >&2
    exit 1
fi
echo "All images compared are identical. Goals NOT MET are reported only: they do not fail the run."
