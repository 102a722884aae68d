#pragma once

#include <cfloat>

// Every result below must be one correctly rounded single-precision
// operation; a wider evaluation method would change the image bytes.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not use a wider format");

// A position in world space.
struct point {
    float x, y, z;
};

// A displacement or direction. Same layout as point, deliberately a distinct
// type: nothing converts one into the other.
struct vecteur {
    float x, y, z;
};

// Inline so that every caller compiles them into its own loop: they are the
// innermost steps of every ray.
inline point operator+(point const& p, vecteur const& v) { return {p.x + v.x, p.y + v.y, p.z + v.z}; }

inline point operator-(point const& p, vecteur const& v) { return {p.x - v.x, p.y - v.y, p.z - v.z}; }

inline vecteur operator-(point const& a, point const& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

inline vecteur operator*(float s, vecteur const& v) { return {s * v.x, s * v.y, s * v.z}; }

inline vecteur operator-(vecteur const& a, vecteur const& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Grouped as (a.x*b.x + a.y*b.y) + a.z*b.z; regrouping changes the result.
inline float operator*(vecteur const& a, vecteur const& b) {
    float const xy = a.x * b.x + a.y * b.y;
    return xy + a.z * b.z;
}
