#pragma once

#include <algorithm>
#include <cmath>

#include "geometry/vector.h"
#include "scene/records.h"

// An axis-aligned box in double, the arithmetic of the tree's build.
struct extent {
    double lo[3];
    double hi[3];
};

constexpr extent emptyExtent{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};

// One coordinate of p, in double.
inline double axisOf(point const& p, int axis) { return static_cast<double>(axis == 0 ? p.x : axis == 1 ? p.y : p.z); }

// e grown to hold the sphere's box.
inline void grow(extent& e, sphere const& one) {
    double const r = std::fabs(static_cast<double>(one.radius));
    for (int a = 0; a < 3; ++a) {
        e.lo[a] = std::min(e.lo[a], axisOf(one.center, a) - r);
        e.hi[a] = std::max(e.hi[a], axisOf(one.center, a) + r);
    }
}

inline extent merged(extent const& a, extent const& b) {
    extent m{};
    for (int k = 0; k < 3; ++k) {
        m.lo[k] = std::min(a.lo[k], b.lo[k]);
        m.hi[k] = std::max(a.hi[k], b.hi[k]);
    }
    return m;
}

// Half the surface area: what a ray through the box costs, up to a factor.
inline double area(extent const& e) {
    double const x = e.hi[0] - e.lo[0];
    double const y = e.hi[1] - e.lo[1];
    double const z = e.hi[2] - e.lo[2];
    return x * y + y * z + z * x;
}
