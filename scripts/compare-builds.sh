#!/usr/bin/env bash
# Renders every scene in examples/ and a few that the scene generator makes
# with each given build of the program, and fails when any two builds
# disagree on one byte.
#   compare-builds.sh WORKDIR SCENEGEN NAME=COMMAND [NAME=COMMAND...]
# SCENEGEN is the scene generator (bench/scenegen of a build). COMMAND runs
# the program and may put an emulator in front of it, e.g.
#   aarch64="qemu-aarch64 -L /usr/aarch64-linux-gnu /abs/build/aarch64/raytrace"
# Paths in COMMAND must be absolute: each render runs in its own directory.
set -euo pipefail
if [ $# -lt 4 ]; then
    echo "usage: $0 WORKDIR SCENEGEN NAME=COMMAND NAME=COMMAND..." >&2
    exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$1"
gen="$2"
shift 2
rm -rf "$work"
mkdir -p "$work/scenes"

for example in "$root"/examples/*/scene.txt; do
    cp "$example" "$work/scenes/example-$(basename "$(dirname "$example")").txt"
done
# The mixed family: what stresses the arithmetic. Small enough that the -O0
# builds and the emulator stay quick: the plain scan costs pixels x spheres x
# (1 + lights) x passes.
mixed() {
    "$gen" mixed --seed "$1" --size "$2" --materials "$3" --spheres "$4" --lights "$5" >"$work/scenes/gen-$6.txt"
}
mixed 1 96x64 6 40 3 mixed
mixed 2 48x48 4 150 2 dense
mixed 3 64x48 8 12 1 mirrors
mixed 4 16x16 2 8 12 many-lights
mixed 5 300x2 3 30 2 wide
# A crowd, where the tree's nodes are full at every level; of the seeds, one
# whose lights reach past the front spheres to about a tenth of the pixels.
mixed 14 64x48 4 2500 2 crowd

failed=0
for scene in "$work"/scenes/*.txt; do
    name="$(basename "$scene" .txt)"
    first=""
    for build in "$@"; do
        label="${build%%=*}"
        command="${build#*=}"
        dir="$work/$label/$name"
        mkdir -p "$dir"
        cp "$scene" "$dir/scene.txt"
        status=0
        # shellcheck disable=SC2086 # the command is meant to be split into words
        (cd "$dir" && exec $command) || status=$?
        if [ "$status" -ne 0 ]; then
            echo "FAIL $name: $label exited with status $status"
            failed=1
            continue
        fi
        if [ -z "$first" ]; then
            first="$label"
        elif ! cmp "$work/$first/$name/test.tga" "$dir/test.tga"; then
            echo "FAIL $name: $label differs from $first"
            failed=1
        fi
    done
    if [ -n "$first" ]; then
        size=$(stat -c %s "$work/$first/$name/test.tga")
        sum=$(sha256sum "$work/$first/$name/test.tga" | cut -c1-16)
        echo "$name: $size bytes, sha256 $sum..., $# builds compared"
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "compare-builds: the builds disagree"
    exit 1
fi
echo "compare-builds: all $# builds gave the same bytes for every scene"
