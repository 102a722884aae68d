/*
 * Carries four floats through the same arithmetic at once and turns per-lane comparisons into
 * masks that steer later choices. Values enter by load, splat or lanesOf, pass through the
 * operators lane by lane, and leave by store. A comparison gives a laneMask, which can be combined
 * with & and |, used by select to choose between two results, or turned by bits into an integer
 * that scalar code can branch on. Lane k is element k in memory and bit k of that integer in each
 * of the three branches. The branches define the same names, so a change to the interface belongs
 * in all of them.
 */
#pragma once

// Four floats handled as one, with SSE2 on x86-64 and NEON on aarch64 and a
// plain loop elsewhere. Each lane is one correctly rounded single-precision
// operation whichever way is compiled (division and square root too); min
// and max are only used on numbers. Comparisons are false on NaN, as the
// scalar ones.

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#else
#include <cmath>
#endif

#if defined(__SSE2__)

struct lanes {
    __m128 v;
};
// A comparison fills a lane with all ones or all zeros. select blends bit by bit and bits reads
// only the sign bit, so a lane with mixed bits would give a blend of two floats in one and an
// arbitrary answer in the other.
struct laneMask {
    __m128 v;
};
// Reads p[0] to p[3], which must all be readable; p needs no 16-byte alignment.
inline lanes load(float const* p) { return {_mm_loadu_ps(p)}; }
inline lanes splat(float a) { return {_mm_set1_ps(a)}; }
// The setr form puts a in lane 0, the order load gives; the plain set intrinsic would reverse it.
inline lanes lanesOf(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
inline lanes operator+(lanes a, lanes b) { return {_mm_add_ps(a.v, b.v)}; }
inline lanes operator-(lanes a, lanes b) { return {_mm_sub_ps(a.v, b.v)}; }
inline lanes operator*(lanes a, lanes b) { return {_mm_mul_ps(a.v, b.v)}; }
// When the operands compare equal, as 0.0f and -0.0f do, the instruction returns the second one,
// b; max does the same.
inline lanes min(lanes a, lanes b) { return {_mm_min_ps(a.v, b.v)}; }
inline lanes max(lanes a, lanes b) { return {_mm_max_ps(a.v, b.v)}; }
// -0.0f has only its sign bit set, so and-not clears the sign and keeps the rest: -2.5 becomes
// 2.5.
inline lanes abs(lanes a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }
inline lanes operator/(lanes a, lanes b) { return {_mm_div_ps(a.v, b.v)}; }
inline lanes sqrt(lanes a) { return {_mm_sqrt_ps(a.v)}; }
inline laneMask operator<=(lanes a, lanes b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline laneMask operator<(lanes a, lanes b) { return {_mm_cmplt_ps(a.v, b.v)}; }
// Not the complement of <=: a lane holding NaN is clear in both masks.
inline laneMask operator>(lanes a, lanes b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline laneMask operator==(lanes a, lanes b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline laneMask operator&(laneMask a, laneMask b) { return {_mm_and_ps(a.v, b.v)}; }
inline laneMask operator|(laneMask a, laneMask b) { return {_mm_or_ps(a.v, b.v)}; }
// a where m is set, b elsewhere.
inline lanes select(laneMask m, lanes a, lanes b) { return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))}; }
// Gathers the sign bit of each lane, lane 0 lowest, into a value from 0 to 15: lanes 0 and 2 set
// give 1 + 4 = 5. Zero means that no lane is set.
inline unsigned bits(laneMask m) { return static_cast<unsigned>(_mm_movemask_ps(m.v)); }
// The mask whose lane k is set where bit k of b is: bits undone.
inline laneMask maskOf(unsigned b) {
    // The arguments run from the highest lane down, so lane 0 holds 1 and lane 3 holds 8.
    __m128i const each = _mm_set_epi32(8, 4, 2, 1);
    // Each lane keeps just its own bit of b, so bits above the lowest four have no effect: b = 5
    // leaves 1, 0, 4, 0.
    __m128i const set = _mm_and_si128(_mm_set1_epi32(static_cast<int>(b)), each);
    // Comparing with the weight itself widens a kept bit to all ones, the form select needs: 1, 0,
    // 4, 0 against 1, 2, 4, 8 sets lanes 0 and 2.
    return {_mm_castsi128_ps(_mm_cmpeq_epi32(set, each))};
}
inline void store(float* p, lanes a) { _mm_storeu_ps(p, a.v); }

#elif defined(__ARM_NEON)

struct lanes {
    float32x4_t v;
};
// Lanes are all ones or all zeros here too, since vbslq_f32 in select picks bit by bit.
struct laneMask {
    uint32x4_t v;
};
inline lanes load(float const* p) { return {vld1q_f32(p)}; }
inline lanes splat(float a) { return {vdupq_n_f32(a)}; }
inline lanes lanesOf(float a, float b, float c, float d) { return {{a, b, c, d}}; }
inline lanes operator+(lanes a, lanes b) { return {vaddq_f32(a.v, b.v)}; }
inline lanes operator-(lanes a, lanes b) { return {vsubq_f32(a.v, b.v)}; }
inline lanes operator*(lanes a, lanes b) { return {vmulq_f32(a.v, b.v)}; }
inline lanes min(lanes a, lanes b) { return {vminq_f32(a.v, b.v)}; }
inline lanes max(lanes a, lanes b) { return {vmaxq_f32(a.v, b.v)}; }
inline lanes abs(lanes a) { return {vabsq_f32(a.v)}; }
inline lanes operator/(lanes a, lanes b) { return {vdivq_f32(a.v, b.v)}; }
inline lanes sqrt(lanes a) { return {vsqrtq_f32(a.v)}; }
inline laneMask operator<=(lanes a, lanes b) { return {vcleq_f32(a.v, b.v)}; }
inline laneMask operator<(lanes a, lanes b) { return {vcltq_f32(a.v, b.v)}; }
inline laneMask operator>(lanes a, lanes b) { return {vcgtq_f32(a.v, b.v)}; }
inline laneMask operator==(lanes a, lanes b) { return {vceqq_f32(a.v, b.v)}; }
inline laneMask operator&(laneMask a, laneMask b) { return {vandq_u32(a.v, b.v)}; }
inline laneMask operator|(laneMask a, laneMask b) { return {vorrq_u32(a.v, b.v)}; }
// a where m is set, b elsewhere.
inline lanes select(laneMask m, lanes a, lanes b) { return {vbslq_f32(m.v, a.v, b.v)}; }
inline unsigned bits(laneMask m) {
    uint32x4_t const weights = {1, 2, 4, 8};
    // The and leaves each set lane its own power of two, so the sum across lanes cannot carry and
    // equals their bitwise or: lanes 1 and 3 give 2 + 8 = 10.
    return vaddvq_u32(vandq_u32(m.v, weights));
}
// The mask whose lane k is set where bit k of b is: bits undone.
inline laneMask maskOf(unsigned b) {
    uint32x4_t const weights = {1, 2, 4, 8};
    // vtstq_u32 fills a lane with ones where b shares a bit with that lane's weight: b = 10 sets
    // lanes 1 and 3.
    return {vtstq_u32(vdupq_n_u32(b), weights)};
}
inline void store(float* p, lanes a) { vst1q_f32(p, a.v); }

#else

struct lanes {
    float v[4];
};
// A lane is a plain bool here, so code outside the branches should go through bits, maskOf and
// select instead of reading v.
struct laneMask {
    bool v[4];
};
inline lanes load(float const* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline lanes splat(float a) { return {{a, a, a, a}}; }
inline lanes lanesOf(float a, float b, float c, float d) { return {{a, b, c, d}}; }
// Applies f to each pair of lanes in turn. The one-operand functions abs and sqrt pass a twice and
// ignore the second value.
template <typename F>
lanes each(lanes a, lanes b, F f) {
    return {{f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3])}};
}
inline lanes operator+(lanes a, lanes b) {
    return each(a, b, [](float x, float y) { return x + y; });
}
inline lanes operator-(lanes a, lanes b) {
    return each(a, b, [](float x, float y) { return x - y; });
}
inline lanes operator*(lanes a, lanes b) {
    return each(a, b, [](float x, float y) { return x * y; });
}
inline lanes min(lanes a, lanes b) {
    // The strict comparison yields y on a tie, as _mm_min_ps does; max follows the same pattern.
    return each(a, b, [](float x, float y) { return x < y ? x : y; });
}
inline lanes max(lanes a, lanes b) {
    return each(a, b, [](float x, float y) { return x > y ? x : y; });
}
inline lanes abs(lanes a) {
    return each(a, a, [](float x, float) { return x < 0.0f ? -x : x; });
}
inline lanes operator/(lanes a, lanes b) {
    return each(a, b, [](float x, float y) { return x / y; });
}
inline lanes sqrt(lanes a) {
    return each(a, a, [](float x, float) { return std::sqrt(x); });
}
// The counterpart of each for comparisons: f returns bool, and the four answers form a mask.
template <typename F>
laneMask test(lanes a, lanes b, F f) {
    return {{f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3])}};
}
inline laneMask operator<=(lanes a, lanes b) {
    return test(a, b, [](float x, float y) { return x <= y; });
}
inline laneMask operator<(lanes a, lanes b) {
    return test(a, b, [](float x, float y) { return x < y; });
}
inline laneMask operator>(lanes a, lanes b) {
    return test(a, b, [](float x, float y) { return x > y; });
}
inline laneMask operator==(lanes a, lanes b) {
    return test(a, b, [](float x, float y) { return x == y; });
}
inline laneMask operator&(laneMask a, laneMask b) {
    return {{a.v[0] && b.v[0], a.v[1] && b.v[1], a.v[2] && b.v[2], a.v[3] && b.v[3]}};
}
inline laneMask operator|(laneMask a, laneMask b) {
    return {{a.v[0] || b.v[0], a.v[1] || b.v[1], a.v[2] || b.v[2], a.v[3] || b.v[3]}};
}
// a where m is set, b elsewhere.
inline lanes select(laneMask m, lanes a, lanes b) {
    return {{m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1], m.v[2] ? a.v[2] : b.v[2], m.v[3] ? a.v[3] : b.v[3]}};
}
inline unsigned bits(laneMask m) {
    // Lane k contributes 1 << k, the same numbering as the vector branches, so a caller's bit
    // tests work with any of them.
    return (m.v[0] ? 1u : 0u) | (m.v[1] ? 2u : 0u) | (m.v[2] ? 4u : 0u) | (m.v[3] ? 8u : 0u);
}
// The mask whose lane k is set where bit k of b is: bits undone.
inline laneMask maskOf(unsigned b) { return {{(b & 1u) != 0, (b & 2u) != 0, (b & 4u) != 0, (b & 8u) != 0}}; }
// Writes all four lanes, so p needs room for four floats even when fewer are wanted.
inline void store(float* p, lanes a) {
    for (int k = 0; k < 4; ++k) {
        p[k] = a.v[k];
    }
}

#endif
