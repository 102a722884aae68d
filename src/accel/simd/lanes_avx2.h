#pragma once

// Eight floats handled as one with AVX2. Only the unit that compiles the
// eight-lane box test for AVX2 includes this, inside its target region: the
// functions here exist in that form alone, and nothing else calls them.
// Each lane is the one correctly rounded operation of the four-lane code;
// the comparison is ordered, as SSE2's cmple, and min and max pick as SSE2's.

#include <immintrin.h>

struct lanesAvx2 {
    static constexpr unsigned width = 8;
    __m256 v;
};
struct maskAvx2 {
    __m256 v;
};
inline lanesAvx2 load(lanesAvx2 /*kind*/, float const* p) { return {_mm256_loadu_ps(p)}; }
inline lanesAvx2 splat(lanesAvx2 /*kind*/, float a) { return {_mm256_set1_ps(a)}; }
inline lanesAvx2 operator+(lanesAvx2 a, lanesAvx2 b) { return {_mm256_add_ps(a.v, b.v)}; }
inline lanesAvx2 operator-(lanesAvx2 a, lanesAvx2 b) { return {_mm256_sub_ps(a.v, b.v)}; }
inline lanesAvx2 operator*(lanesAvx2 a, lanesAvx2 b) { return {_mm256_mul_ps(a.v, b.v)}; }
inline lanesAvx2 min(lanesAvx2 a, lanesAvx2 b) { return {_mm256_min_ps(a.v, b.v)}; }
inline lanesAvx2 max(lanesAvx2 a, lanesAvx2 b) { return {_mm256_max_ps(a.v, b.v)}; }
inline lanesAvx2 abs(lanesAvx2 a) { return {_mm256_andnot_ps(_mm256_set1_ps(-0.0f), a.v)}; }
inline lanesAvx2 operator/(lanesAvx2 a, lanesAvx2 b) { return {_mm256_div_ps(a.v, b.v)}; }
inline lanesAvx2 sqrt(lanesAvx2 a) { return {_mm256_sqrt_ps(a.v)}; }
inline maskAvx2 operator<=(lanesAvx2 a, lanesAvx2 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OS)}; }
// Ordered, as the scalar comparisons: false on NaN.
inline maskAvx2 operator<(lanesAvx2 a, lanesAvx2 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OS)}; }
inline maskAvx2 operator>(lanesAvx2 a, lanesAvx2 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OS)}; }
inline maskAvx2 operator==(lanesAvx2 a, lanesAvx2 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)}; }
inline maskAvx2 operator&(maskAvx2 a, maskAvx2 b) { return {_mm256_and_ps(a.v, b.v)}; }
inline maskAvx2 operator|(maskAvx2 a, maskAvx2 b) { return {_mm256_or_ps(a.v, b.v)}; }
// a where m is set, b elsewhere.
inline lanesAvx2 select(maskAvx2 m, lanesAvx2 a, lanesAvx2 b) { return {_mm256_blendv_ps(b.v, a.v, m.v)}; }
inline unsigned bits(maskAvx2 m) { return static_cast<unsigned>(_mm256_movemask_ps(m.v)); }
// The mask whose lane k is set where bit k of b is: bits undone.
inline maskAvx2 maskOf(lanesAvx2 /*kind*/, unsigned b) {
    __m256i const each = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    __m256i const set = _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(b)), each);
    return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(set, each))};
}
// The eight floats at p, just stored one at a time: built lane by lane.
inline lanesAvx2 justStored(lanesAvx2 /*kind*/, float const* p) {
    return {_mm256_setr_ps(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7])};
}
inline void store(float* p, lanesAvx2 a) { _mm256_storeu_ps(p, a.v); }
