#!/usr/bin/env bash
# Writes a deterministic pseudo-random scene to standard output:
#   gen-scene.sh SEED WIDTH HEIGHT MATERIALS SPHERES LIGHTS
# Every number is printed from integers (a Park-Miller generator, exact in
# awk's doubles), so the file is the same on every machine. The scenes mix
# what stresses the arithmetic: overlapping and nested spheres, mirrors that
# bounce to the last pass, lights brighter than 1 and negative ones, spheres
# behind the camera and centres on pixel corners.
set -euo pipefail
if [ $# -ne 6 ]; then
    echo "usage: $0 SEED WIDTH HEIGHT MATERIALS SPHERES LIGHTS" >&2
    exit 2
fi
awk -v seed="$1" -v w="$2" -v h="$3" -v m="$4" -v s="$5" -v l="$6" '
function next_int(n) { state = (state * 16807) % 2147483647; return state % n }
# A decimal with two places in [lo, hi), both given in hundredths.
function dec(lo, hi,   v, sign) {
    v = lo + next_int(hi - lo)
    sign = v < 0 ? "-" : ""
    if (v < 0) v = -v
    return sprintf("%s%d.%02d", sign, int(v / 100), v % 100)
}
BEGIN {
    state = seed % 2147483646 + 1
    printf "%d %d\n%d %d %d\n", w, h, m, s, l
    for (i = 0; i < m; i++) {
        # Every fourth material is a near-perfect or perfect mirror.
        refl = (i % 4 == 3) ? (next_int(2) ? "1" : "0.95") : dec(0, 80)
        printf "%s %s %s %s\n", dec(0, 100), dec(0, 100), dec(-10, 100), refl
    }
    for (i = 0; i < s; i++) {
        x = (i % 7 == 0) ? next_int(w + 1) : dec(-1000, 100 * w + 1000)
        y = (i % 7 == 0) ? next_int(h + 1) : dec(-1000, 100 * h + 1000)
        z = (i % 11 == 5) ? dec(-1010000, -1000000) : dec(-999000, -800000)
        printf "%s %s %s %s %d\n", x, y, z, dec(10, 25 * w + 100), next_int(m)
    }
    for (i = 0; i < l; i++) {
        printf "%s %s %s %s %s %s\n", dec(-100 * w, 200 * w), dec(-100 * h, 200 * h),
            dec(-1050000, -900000), dec(-20, 160), dec(0, 120), dec(0, 250)
    }
}'
