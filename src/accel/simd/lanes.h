#pragma once

// Four floats handled as one, with SSE2 on x86-64 and NEON on aarch64 and a
// plain loop elsewhere. Each lane is one correctly rounded single-precision
// operation whichever way is compiled (division and square root too); min
// and max are only used on numbers, and comparisons are false on NaN, as the
// scalar ones.
// load and splat take a value of the lane type only to say which lanes are
// meant, so that code written for any width can name them.

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#else
#include <cmath>
#endif

#if defined(__SSE2__)

struct lanes4 {
    static constexpr unsigned width = 4;
    __m128 v;
};
struct mask4 {
    __m128 v;
};
inline lanes4 load(lanes4 /*kind*/, float const* p) { return {_mm_loadu_ps(p)}; }
inline lanes4 splat(lanes4 /*kind*/, float a) { return {_mm_set1_ps(a)}; }
inline lanes4 operator+(lanes4 a, lanes4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline lanes4 operator-(lanes4 a, lanes4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline lanes4 operator*(lanes4 a, lanes4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline lanes4 min(lanes4 a, lanes4 b) { return {_mm_min_ps(a.v, b.v)}; }
inline lanes4 max(lanes4 a, lanes4 b) { return {_mm_max_ps(a.v, b.v)}; }
inline lanes4 abs(lanes4 a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }
inline lanes4 operator/(lanes4 a, lanes4 b) { return {_mm_div_ps(a.v, b.v)}; }
inline lanes4 sqrt(lanes4 a) { return {_mm_sqrt_ps(a.v)}; }
inline mask4 operator<=(lanes4 a, lanes4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline mask4 operator<(lanes4 a, lanes4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline mask4 operator>(lanes4 a, lanes4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline mask4 operator==(lanes4 a, lanes4 b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline mask4 operator&(mask4 a, mask4 b) { return {_mm_and_ps(a.v, b.v)}; }
inline mask4 operator|(mask4 a, mask4 b) { return {_mm_or_ps(a.v, b.v)}; }
// a where m is set, b elsewhere.
inline lanes4 select(mask4 m, lanes4 a, lanes4 b) { return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))}; }
inline unsigned bits(mask4 m) { return static_cast<unsigned>(_mm_movemask_ps(m.v)); }
// The mask whose lane k is set where bit k of b is: bits undone.
inline mask4 maskOf(lanes4 /*kind*/, unsigned b) {
    __m128i const each = _mm_set_epi32(8, 4, 2, 1);
    __m128i const set = _mm_and_si128(_mm_set1_epi32(static_cast<int>(b)), each);
    return {_mm_castsi128_ps(_mm_cmpeq_epi32(set, each))};
}
// Lanes 0 to 3 from four floats, built in registers.
inline lanes4 lanesOf(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
// The four floats at p, just stored one at a time: built lane by lane.
inline lanes4 justStored(lanes4 /*kind*/, float const* p) { return lanesOf(p[0], p[1], p[2], p[3]); }
inline void store(float* p, lanes4 a) { _mm_storeu_ps(p, a.v); }

#elif defined(__ARM_NEON)

struct lanes4 {
    static constexpr unsigned width = 4;
    float32x4_t v;
};
struct mask4 {
    uint32x4_t v;
};
inline lanes4 load(lanes4 /*kind*/, float const* p) { return {vld1q_f32(p)}; }
inline lanes4 splat(lanes4 /*kind*/, float a) { return {vdupq_n_f32(a)}; }
inline lanes4 operator+(lanes4 a, lanes4 b) { return {vaddq_f32(a.v, b.v)}; }
inline lanes4 operator-(lanes4 a, lanes4 b) { return {vsubq_f32(a.v, b.v)}; }
inline lanes4 operator*(lanes4 a, lanes4 b) { return {vmulq_f32(a.v, b.v)}; }
inline lanes4 min(lanes4 a, lanes4 b) { return {vminq_f32(a.v, b.v)}; }
inline lanes4 max(lanes4 a, lanes4 b) { return {vmaxq_f32(a.v, b.v)}; }
inline lanes4 abs(lanes4 a) { return {vabsq_f32(a.v)}; }
inline lanes4 operator/(lanes4 a, lanes4 b) { return {vdivq_f32(a.v, b.v)}; }
inline lanes4 sqrt(lanes4 a) { return {vsqrtq_f32(a.v)}; }
inline mask4 operator<=(lanes4 a, lanes4 b) { return {vcleq_f32(a.v, b.v)}; }
inline mask4 operator<(lanes4 a, lanes4 b) { return {vcltq_f32(a.v, b.v)}; }
inline mask4 operator>(lanes4 a, lanes4 b) { return {vcgtq_f32(a.v, b.v)}; }
inline mask4 operator==(lanes4 a, lanes4 b) { return {vceqq_f32(a.v, b.v)}; }
inline mask4 operator&(mask4 a, mask4 b) { return {vandq_u32(a.v, b.v)}; }
inline mask4 operator|(mask4 a, mask4 b) { return {vorrq_u32(a.v, b.v)}; }
// a where m is set, b elsewhere.
inline lanes4 select(mask4 m, lanes4 a, lanes4 b) { return {vbslq_f32(m.v, a.v, b.v)}; }
inline unsigned bits(mask4 m) {
    uint32x4_t const weights = {1, 2, 4, 8};
    return vaddvq_u32(vandq_u32(m.v, weights));
}
// The mask whose lane k is set where bit k of b is: bits undone.
inline mask4 maskOf(lanes4 /*kind*/, unsigned b) {
    uint32x4_t const weights = {1, 2, 4, 8};
    return {vtstq_u32(vdupq_n_u32(b), weights)};
}
// The four floats at p, just stored one at a time.
inline lanes4 justStored(lanes4 /*kind*/, float const* p) { return {vld1q_f32(p)}; }
inline void store(float* p, lanes4 a) { vst1q_f32(p, a.v); }

#else

struct lanes4 {
    static constexpr unsigned width = 4;
    float v[4];
};
struct mask4 {
    bool v[4];
};
inline lanes4 load(lanes4 /*kind*/, float const* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline lanes4 splat(lanes4 /*kind*/, float a) { return {{a, a, a, a}}; }
template <typename F>
lanes4 each(lanes4 a, lanes4 b, F f) {
    return {{f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3])}};
}
inline lanes4 operator+(lanes4 a, lanes4 b) {
    return each(a, b, [](float x, float y) { return x + y; });
}
inline lanes4 operator-(lanes4 a, lanes4 b) {
    return each(a, b, [](float x, float y) { return x - y; });
}
inline lanes4 operator*(lanes4 a, lanes4 b) {
    return each(a, b, [](float x, float y) { return x * y; });
}
inline lanes4 min(lanes4 a, lanes4 b) {
    return each(a, b, [](float x, float y) { return x < y ? x : y; });
}
inline lanes4 max(lanes4 a, lanes4 b) {
    return each(a, b, [](float x, float y) { return x > y ? x : y; });
}
inline lanes4 abs(lanes4 a) {
    return each(a, a, [](float x, float) { return x < 0.0f ? -x : x; });
}
inline lanes4 operator/(lanes4 a, lanes4 b) {
    return each(a, b, [](float x, float y) { return x / y; });
}
inline lanes4 sqrt(lanes4 a) {
    return each(a, a, [](float x, float) { return std::sqrt(x); });
}
template <typename F>
mask4 test(lanes4 a, lanes4 b, F f) {
    return {{f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3])}};
}
inline mask4 operator<=(lanes4 a, lanes4 b) {
    return test(a, b, [](float x, float y) { return x <= y; });
}
inline mask4 operator<(lanes4 a, lanes4 b) {
    return test(a, b, [](float x, float y) { return x < y; });
}
inline mask4 operator>(lanes4 a, lanes4 b) {
    return test(a, b, [](float x, float y) { return x > y; });
}
inline mask4 operator==(lanes4 a, lanes4 b) {
    return test(a, b, [](float x, float y) { return x == y; });
}
inline mask4 operator&(mask4 a, mask4 b) {
    return {{a.v[0] && b.v[0], a.v[1] && b.v[1], a.v[2] && b.v[2], a.v[3] && b.v[3]}};
}
inline mask4 operator|(mask4 a, mask4 b) {
    return {{a.v[0] || b.v[0], a.v[1] || b.v[1], a.v[2] || b.v[2], a.v[3] || b.v[3]}};
}
// a where m is set, b elsewhere.
inline lanes4 select(mask4 m, lanes4 a, lanes4 b) {
    return {{m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1], m.v[2] ? a.v[2] : b.v[2], m.v[3] ? a.v[3] : b.v[3]}};
}
inline unsigned bits(mask4 m) {
    return (m.v[0] ? 1u : 0u) | (m.v[1] ? 2u : 0u) | (m.v[2] ? 4u : 0u) | (m.v[3] ? 8u : 0u);
}
// The mask whose lane k is set where bit k of b is: bits undone.
inline mask4 maskOf(lanes4 /*kind*/, unsigned b) {
    return {{(b & 1u) != 0, (b & 2u) != 0, (b & 4u) != 0, (b & 8u) != 0}};
}
// Lanes 0 to 3 from four floats.
inline lanes4 lanesOf(float a, float b, float c, float d) { return {{a, b, c, d}}; }
// The four floats at p, just stored one at a time: built lane by lane.
inline lanes4 justStored(lanes4 /*kind*/, float const* p) { return lanesOf(p[0], p[1], p[2], p[3]); }
inline void store(float* p, lanes4 a) {
    for (int k = 0; k < 4; ++k) {
        p[k] = a.v[k];
    }
}

#endif
