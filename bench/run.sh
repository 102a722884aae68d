#!/usr/bin/env bash
# Times the ray tracer on generated scenes against its literal-scan build and
# against the floor (a program that only starts, reads the image size and
# writes a black image of that size), counts the queries each scene makes,
# checks that the images compared have the same bytes, and prints figures.
#
# usage: bench/run.sh [--quick]
#   --quick (or BENCH_QUICK=1)  fewer runs and shorter limits, and none of the
#                               largest crowded scenes, for a first look
#   BENCH_KEEP=1                keep the scenes and images and print where
#
# Exit status: 1 when two programs write different bytes for any scene, 2
# when they cannot be built or run. Timings vary between machines and only
# print; the bytes must not vary.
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

# Runs alternate literal, indexed, floor, then floor, indexed, literal, ...
# until the budget of counted seconds is spent; a run longer than the timeout
# is stopped. The crowded scenes take seconds a run and get fewer.
if [[ $quick == 1 ]]; then
    runs=(--budget 5 --min-runs 1 --max-runs 3)
    crowd_runs=(--budget 2 --min-runs 1 --max-runs 2)
    big_runs=(--min-runs 1 --max-runs 1)
    timeout=30
    crop_rows=3
else
    runs=(--budget 20 --min-runs 3 --max-runs 10)
    crowd_runs=(--budget 5 --min-runs 3 --max-runs 7)
    big_runs=(--budget 10 --min-runs 2 --max-runs 3)
    timeout=120
    crop_rows=6
fi

# Peak memory comes from GNU time: a child forked from python would count the
# interpreter's own pages. The script installs nothing: it names what is
# missing and stops.
missing=() packages=()
for need in /usr/bin/time:time python3:python3 cmp:diffutils timeout:coreutils cmake:cmake ninja:ninja-build; do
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

# The programs, the floor, the counting program and the generator, Release,
# from this checkout.
cd "$root"
if ! { cmake --preset bench &&
    cmake --build --preset bench --target raytrace raytrace_literal raytrace_floor raytrace_counting scenegen &&
    cmake --preset bench-unity && cmake --build --preset bench-unity --target raytrace_literal; } \
    >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "bench/run.sh: the build failed" >&2
    exit 2
fi
declare -A binary=(
    [literal]=$root/build/bench/raytrace_literal
    [indexed]=$root/build/bench/raytrace
    [floor]=$root/build/bench/bench/raytrace_floor
    # The literal program as one translation unit: how fast a plain
    # single-file build of the same code is, so the literal reference is not
    # a slow one.
    [unity]=$root/build/bench-unity/raytrace_literal
)
counting=$root/build/bench/raytrace_counting
scenegen=$root/build/bench/bench/scenegen

declare -A status median rss runsOf ratio queries firsthits counts
checked=()
differ=0

# generate NAME SCENEGEN-ARGUMENTS...: one scene.txt, linked into a directory
# for each program.
generate() {
    local name=$1 program
    shift
    mkdir -p "$work/$name"
    "$scenegen" "$@" >"$work/$name/scene.txt"
    for program in literal indexed floor counting; do
        mkdir -p "$work/$name/$program"
        ln "$work/$name/scene.txt" "$work/$name/$program/scene.txt"
    done
}

# measure NAME PROGRAMS [OPTIONS...]: times the programs named (a comma list
# of literal, indexed, floor, unity) on the scene NAME, in turns.
measure() {
    local name=$1 list=$2
    shift 2
    local names=() pairs=() program out
    IFS=, read -ra names <<<"$list"
    for program in "${names[@]}"; do
        pairs+=("$work/$name/$program" "${binary[$program]}")
    done
    echo "  timing $name (${list//,/, })" >&2
    out=$(python3 "$root/bench/alternate.py" "${runs[@]}" --timeout "$timeout" "$@" "${pairs[@]}") || exit 2
    local k=0 a b c d e
    while read -r a b c d e; do
        if [[ $a == pair ]]; then
            ratio[$name/${names[b]}/${names[c]}]=$d
            ratio[$name/${names[c]}/${names[b]}]=$e
        else
            status[$name/${names[k]}]=$a
            median[$name/${names[k]}]=$b
            rss[$name/${names[k]}]=$c
            runsOf[$name/${names[k]}]=$d
            k=$((k + 1))
        fi
    done <<<"$out"
}

# same NAME A B: whether programs A and B wrote the same image of NAME.
same() {
    local name=$1 a=$2 b=$3 result
    if [[ ${status[$name/$a]:-} != ok || ${status[$name/$b]:-} != ok ]]; then
        result="not compared: a run was stopped"
    elif cmp -s "$work/$name/$a/test.tga" "$work/$name/$b/test.tga"; then
        result=identical
    else
        result=DIFFERENT
        differ=1
        echo "bench/run.sh: $name: $b wrote other bytes than $a:" >&2
        cmp "$work/$name/$a/test.tga" "$work/$name/$b/test.tga" >&2 || true
    fi
    checked+=("$(printf '%-22s %-20s %s' "$name" "$a, $b" "$result")")
}

# count NAME: the queries of the scene, from one run of the counting program,
# whose image must be the indexed program's.
count() {
    local name=$1 line
    echo "  counting $name" >&2
    if ! (cd "$work/$name/counting" && timeout "$timeout" "$counting" 2>counts.txt); then
        echo "bench/run.sh: $name: the counting program failed or was stopped" >&2
        return
    fi
    # The queries and the index's work, two lines, as one.
    line=$(paste -sd ' ' "$work/$name/counting/counts.txt")
    counts[$name]=$line
    local field
    for field in $line; do
        case $field in
            queries=*) queries[$name]=${field#*=} ;;
            firsthits=*) firsthits[$name]=${field#*=} ;;
        esac
    done
    status[$name/counting]=ok
}

# against_unity NAME: the literal build against its one-file build on the
# scene NAME, in turns of their own, kept as the scene NAME-unity.
against_unity() {
    local name=$1 program
    for program in literal unity; do
        mkdir -p "$work/$name-unity/$program"
        ln "$work/$name/scene.txt" "$work/$name-unity/$program/scene.txt"
    done
    measure "$name-unity" literal,unity
    same "$name-unity" literal unity
}

# rows_same CROPPED WHOLE WIDTH: the literal image of the bottom rows against
# the first rows of the indexed image of the whole scene.
rows_same() {
    local cropped=$1 whole=$2 width=$3 result
    if [[ ${status[$whole/indexed]:-} != ok || ${status[$cropped/literal]:-} != ok ]]; then
        result="not compared: a run was stopped"
    elif cmp -s -i 18 -n $((crop_rows * width * 3)) "$work/$cropped/literal/test.tga" "$work/$whole/indexed/test.tga"; then
        result="identical in the first $crop_rows rows"
    else
        result="DIFFERENT in the first $crop_rows rows"
        differ=1
        echo "bench/run.sh: $whole: the first $crop_rows rows differ from the literal scan" >&2
    fi
    checked+=("$(printf '%-22s %-20s %s' "$whole" "literal, indexed" "$result")")
}

calc() { awk "BEGIN { printf \"$1\", $2 }"; }

# duration NAME PROGRAM: the median time, or the limit it went past.
duration() {
    local key=$1/$2
    if [[ ${status[$key]:-} != ok ]]; then
        [[ -n ${status[$key]:-} ]] && echo ">${timeout} s" || echo "-"
    elif awk "BEGIN { exit !(${median[$key]} < 1) }"; then
        calc "%.1f ms" "${median[$key]} * 1000"
    else
        calc "%.2f s" "${median[$key]}"
    fi
}

# ratioOf NAME A B: A's time over B's, from the runs made side by side.
ratioOf() {
    local r=${ratio[$1/$2/$3]:-}
    [[ -n $r ]] && calc "%.2fx" "$r" || echo "-"
}

# nsPerQuery NAME: the indexed program's time over the scene's queries.
nsPerQuery() {
    if [[ ${status[$1/indexed]:-} == ok && -n ${queries[$1]:-} ]]; then
        calc "%.0f" "${median[$1/indexed]} * 1e9 / ${queries[$1]}"
    else
        echo "-"
    fi
}

# perPixel NAME PROGRAM PIXELS: microseconds a pixel.
perPixel() {
    if [[ ${status[$1/$2]:-} == ok ]]; then
        calc "%.3f" "${median[$1/$2]} * 1e6 / $3"
    else
        echo "-"
    fi
}

# growth A B: B over A, or - when either is missing.
growth() {
    [[ $1 != - && $2 != - ]] && calc "%.2fx" "$2 / $1" || echo "-"
}

millions() { [[ -n ${1:-} ]] && calc "%.2f M" "$1 / 1e6" || echo "-"; }

echo "generating scenes and timing (literal = plain scan, indexed = the program, floor = start and write):" >&2
for scene in "example example" "sparse20 sparse20" "dense2000 dense2000"; do
    read -r name family <<<"$scene"
    generate "$name" "$family"
    measure "$name" literal,indexed,floor
    same "$name" literal indexed
    count "$name"
done
against_unity sparse20
against_unity dense2000

# The literal scan of the large density scenes would take an hour or more, so
# it traces only the bottom rows of each; the indexed program traces the
# whole image, and its first rows must be the literal ones.
# The crowded layout gets the density family's count: one sphere for every
# 384 pixels.
for layout in density crowded; do
    smallArgs=() largeArgs=()
    if [[ $layout == crowded ]]; then
        smallArgs=(--spheres 200)
        largeArgs=(--spheres 20000)
    fi
    generate "$layout-small" "$layout" --size 320x240 "${smallArgs[@]}"
    measure "$layout-small" literal,indexed,floor
    same "$layout-small" literal indexed
    generate "$layout-rows" "$layout" --size 3200x2400 --rows "$crop_rows" "${largeArgs[@]}"
    measure "$layout-rows" literal --min-runs 1
    generate "$layout-large" "$layout" --size 3200x2400 "${largeArgs[@]}"
    measure "$layout-large" indexed,floor --min-runs 1
    rows_same "$layout-rows" "$layout-large" 3200
done

# The crowded family at the counts a tree is tested on; the literal build
# would take hours, so the bytes are checked against the counting program.
crowds=("crowded-12500 960x540 12500" "crowded-100000 960x540 100000")
if [[ $quick != 1 ]]; then
    crowds+=("crowded-1000000 960x540 1000000" "crowded-1080p-50000 1920x1080 50000")
fi
for crowd in "${crowds[@]}"; do
    read -r name size spheres <<<"$crowd"
    generate "$name" crowded --size "$size" --spheres "$spheres"
    if ((spheres > 20000)); then
        measure "$name" indexed,floor "${big_runs[@]}"
    else
        measure "$name" indexed,floor "${crowd_runs[@]}"
    fi
    count "$name"
    same "$name" counting indexed
done

generate size-256 size --size 256x256
measure size-256 literal,indexed
same size-256 literal indexed
generate size-4096 size --size 4096x4096
measure size-4096 literal,indexed --min-runs 1
same size-4096 literal indexed

echo
printf '%-34s %9s %9s %9s %9s %9s %9s %9s\n' scene literal indexed floor literal/ indexed/ queries ns/ \
    "" "" "" "" indexed floor "" query
for scene in "example|example 320x240, 1 sphere" "sparse20|sparse20 1920x1080, 20 spheres" \
    "dense2000|dense2000 640x480, 2000 spheres"; do
    name=${scene%%|*}
    printf '%-34s %9s %9s %9s %9s %9s %9s %9s\n' "${scene#*|}" "$(duration "$name" literal)" \
        "$(duration "$name" indexed)" "$(duration "$name" floor)" "$(ratioOf "$name" literal indexed)" \
        "$(ratioOf "$name" indexed floor)" "$(millions "${queries[$name]:-}")" "$(nsPerQuery "$name")"
done
echo "  (goals: example <= 1.2x the floor, sparse20 <= 2x, dense2000 <= 12x)"

echo
printf '%-34s %9s %9s %9s %9s %9s %9s %9s\n' "crowded family" indexed floor indexed/ queries "first" ns/ growth \
    "" "" "" floor "" hits query ""
base=$(nsPerQuery crowded-12500)
for crowd in "${crowds[@]}"; do
    read -r name size spheres <<<"$crowd"
    printf '%-34s %9s %9s %9s %9s %9s %9s %9s\n' "$size, $spheres spheres" "$(duration "$name" indexed)" \
        "$(duration "$name" floor)" "$(ratioOf "$name" indexed floor)" "$(millions "${queries[$name]:-}")" \
        "$(millions "${firsthits[$name]:-}")" "$(nsPerQuery "$name")" "$(growth "$base" "$(nsPerQuery "$name")")"
done
echo "  growth: time per query over that of 12500 spheres (goals: <= 1.5x at 100000, <= 2x at 1000000)"

echo
small_pixels=$((320 * 240))
rows_pixels=$((crop_rows * 3200))
large_pixels=$((3200 * 2400))
printf '%-34s %13s %13s %9s\n' "time per pixel (us), 1 sphere" "320x240" "3200x2400" growth "per 384 pixels" \
    "200 spheres" "20000" ""
for layout in density crowded; do
    small=$(perPixel "$layout-small" literal "$small_pixels")
    large=$(perPixel "$layout-rows" literal "$rows_pixels")
    printf '%-34s %13s %13s %9s\n' "$layout, literal*" "$small" "$large" "$(growth "$small" "$large")"
    small=$(perPixel "$layout-small" indexed "$small_pixels")
    large=$(perPixel "$layout-large" indexed "$large_pixels")
    printf '%-34s %13s %13s %9s\n' "$layout, indexed" "$small" "$large" "$(growth "$small" "$large")"
done
echo "  * the literal scan is timed on the bottom $crop_rows rows of the 3200x2400 scenes; its growth is"
echo "    expected near 100x, a hundred times the spheres at the same density (goal: indexed <= 1.5x)"

echo
printf '%-34s %9s %9s %9s\n' "peak memory (KB)" 256x256 4096x4096 growth
for program in literal indexed; do
    printf '%-34s %9s %9s %9s\n' "$program" "${rss[size-256/$program]}" "${rss[size-4096/$program]}" \
        "$((rss[size-4096/$program] - rss[size-256/$program])) KB"
done

echo
for name in sparse20 dense2000; do
    echo "literal build against its one-file build, $name: $(duration "$name-unity" literal) against" \
        "$(duration "$name-unity" unity), speed $(ratioOf "$name-unity" unity literal) (one-file time / literal time)"
done

echo
echo "Times are wall-clock medians of alternating runs; each ratio is the median of the ratios of runs made"
echo "side by side. Queries: one per pixel's view ray, shadow ray cast and reflected ray traced, counted"
echo "by raytrace_counting; first hits are the view rays that meet a sphere."
echo
for name in example sparse20 dense2000 "${crowds[@]%% *}"; do
    printf 'counts %-22s %s\n' "$name" "${counts[$name]:--}"
done
echo
# The runs each program made, scene by scene.
last="" line=""
for key in $(printf '%s\n' "${!runsOf[@]}" | sort); do
    scene=${key%/*}
    if [[ $scene == "$last" ]]; then
        line+=", ${key#*/} ${runsOf[$key]}"
    else
        [[ -z $line ]] || echo "$line"
        line=$(printf 'runs   %-22s %s' "$scene" "${key#*/} ${runsOf[$key]}")
    fi
    last=$scene
done
echo "$line"
echo
printf 'bytes  %s\n' "${checked[@]}"
echo "  (the crowded scenes of 12500 spheres and more are compared with the counting program's image"
echo "  only: the literal scan would take hours there)"
if ((differ)); then
    echo "FAILED: programs wrote different bytes" >&2
    exit 1
fi
echo "All images compared are identical."
