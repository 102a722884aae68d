#!/usr/bin/env bash
# Times the ray tracer on generated scenes against its literal-scan build,
# against the floor (a program that only starts, reads the image size and
# writes a black image of that size) and, where it is installed, against the
# same pass loop with a ray-tracing kernel library answering the queries;
# counts the queries each scene makes, checks that the images compared have
# the same bytes, prints figures beside their goals and draws the crowd's time
# per query. This script builds
# the programs; bench/suite.py runs them and prints the tables.
#
# usage: bench/run.sh [--quick]
#   --quick (or BENCH_QUICK=1)  fewer runs and shorter limits, and none of the
#                               largest crowded scenes, for a first look
#   BENCH_KEEP=1                keep the scenes and images and print where
#   BENCH_CPU=N                 time every program on CPU N (default: the
#                               last CPU allowed); BENCH_CPU=any: unpinned
#   BENCH_PLOT=FILE             where to draw the crowd's plot (default:
#                               build/bench/bench-crowd.png); it needs
#                               matplotlib and is skipped without it
#
# Exit status: 1 when two programs write different bytes for any scene, 2
# when they cannot be built or run. Timings vary between machines and only
# print; the bytes must not vary.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
options=()
[[ ${BENCH_QUICK:-0} == 1 ]] && options+=(--quick)
[[ ${BENCH_KEEP:-0} == 1 ]] && options+=(--keep)
for arg in "$@"; do
    case $arg in
        --quick) options+=(--quick) ;;
        *)
            echo "usage: bench/run.sh [--quick]" >&2
            exit 2
            ;;
    esac
done

# Peak memory comes from GNU time: a child forked from python would count the
# interpreter's own pages. The script installs nothing: it names what is
# missing and stops.
missing=() packages=()
for need in /usr/bin/time:time python3:python3 cmake:cmake ninja:ninja-build; do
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

# The programs, the floor, the counting program, the generator and the
# setup timer, Release, from this checkout; the library's program when
# CMake found the library.
cd "$root"
log=$(mktemp "${TMPDIR:-/tmp}/raytrace-bench-build.XXXXXX")
trap 'rm -f "$log"' EXIT
targets=(raytrace raytrace_literal raytrace_floor raytrace_counting scenegen index_setup)
library=()
if ! { cmake --preset bench &&
    if ninja -C build/bench -t targets all | grep -q '^bench/raytrace_embree:'; then
        targets+=(raytrace_embree raytrace_embree_packets raytrace_embree_counting)
        library=(--library "$root/build/bench/bench/raytrace_embree"
            --library-packets "$root/build/bench/bench/raytrace_embree_packets"
            --library-counting "$root/build/bench/bench/raytrace_embree_counting")
        if ninja -C build/bench -t targets all | grep -q '^bench/raytrace_embree_timing:'; then
            targets+=(raytrace_embree_timing)
            library+=(--library-timing "$root/build/bench/bench/raytrace_embree_timing")
        fi
    fi &&
    cmake --build --preset bench --target "${targets[@]}" &&
    cmake --preset bench-unity && cmake --build --preset bench-unity --target raytrace_literal; } \
    >"$log" 2>&1; then
    cat "$log" >&2
    echo "bench/run.sh: the build failed" >&2
    exit 2
fi

rm -f "$log"
exec python3 "$root/bench/suite.py" --build "$root/build/bench" --unity "$root/build/bench-unity" \
    "${library[@]}" --plot "${BENCH_PLOT:-$root/build/bench/bench-crowd.png}" "${options[@]}"
