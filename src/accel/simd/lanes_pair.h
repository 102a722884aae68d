/*
 * Builds an eight-wide lane type by forwarding each operation to two lanes4 halves, so code
 * written for any lane width can run at width 8 on whichever form lanes.h compiles.
 */
#pragma once

#include "accel/simd/lanes.h"

// Eight floats as two halves of four lanes: the eight-wide test on any CPU,
// each lane the same operation as in four lanes.
struct lanesPair {
    static constexpr unsigned width = 8;
    lanes4 lo, hi;
};
struct maskPair {
    mask4 lo, hi;
};
// Reads p[0] to p[7], so eight floats must be readable there; lo takes the first four, the order
// bits and store rely on.
inline lanesPair load(lanesPair /*kind*/, float const* p) { return {load(lanes4{}, p), load(lanes4{}, p + 4)}; }
inline lanesPair splat(lanesPair /*kind*/, float a) { return {splat(lanes4{}, a), splat(lanes4{}, a)}; }
inline lanesPair operator+(lanesPair a, lanesPair b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline lanesPair operator-(lanesPair a, lanesPair b) { return {a.lo - b.lo, a.hi - b.hi}; }
inline lanesPair operator*(lanesPair a, lanesPair b) { return {a.lo * b.lo, a.hi * b.hi}; }
inline lanesPair min(lanesPair a, lanesPair b) { return {min(a.lo, b.lo), min(a.hi, b.hi)}; }
inline lanesPair max(lanesPair a, lanesPair b) { return {max(a.lo, b.lo), max(a.hi, b.hi)}; }
inline lanesPair abs(lanesPair a) { return {abs(a.lo), abs(a.hi)}; }
inline maskPair operator<=(lanesPair a, lanesPair b) { return {a.lo <= b.lo, a.hi <= b.hi}; }
inline maskPair operator<(lanesPair a, lanesPair b) { return {a.lo < b.lo, a.hi < b.hi}; }
inline maskPair operator==(lanesPair a, lanesPair b) { return {a.lo == b.lo, a.hi == b.hi}; }
inline maskPair operator&(maskPair a, maskPair b) { return {a.lo & b.lo, a.hi & b.hi}; }
// Bit k stands for lane k, as hi's four bits move above lo's: lanes 1 and 6 set give 2 | 4 << 4 =
// 66.
inline unsigned bits(maskPair m) { return bits(m.lo) | bits(m.hi) << 4; }
inline void store(float* p, lanesPair a) {
    store(p, a.lo);
    store(p + 4, a.hi);
}
