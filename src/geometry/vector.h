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

point operator+(point const& p, vecteur const& v);
point operator-(point const& p, vecteur const& v);
vecteur operator-(point const& a, point const& b);
vecteur operator*(float s, vecteur const& v);
vecteur operator-(vecteur const& a, vecteur const& b);

// Grouped as (a.x*b.x + a.y*b.y) + a.z*b.z; regrouping changes the result.
float operator*(vecteur const& a, vecteur const& b);
