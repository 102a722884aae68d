#pragma once

#include <cstdint>

// A seeded generator whose stream is the same on every platform and
// compiler, so a family and a seed always name the same scene.
struct splitmix {
    std::uint64_t state;
};

inline std::uint64_t next(splitmix& g) {
    g.state += 0x9e3779b97f4a7c15u;
    std::uint64_t z = g.state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// In [0, 1): the top 24 bits scaled by 2^-24, exact in a float.
inline float unit(splitmix& g) { return static_cast<float>(next(g) >> 40) * 0x1p-24f; }

// In [lo, hi], from float operations alone so no wider evaluation differs.
inline float uniform(splitmix& g, float lo, float hi) { return lo + (hi - lo) * unit(g); }

// In [0, n) for n > 0; the slight bias of the remainder does not matter here.
inline int below(splitmix& g, int n) { return static_cast<int>(next(g) % static_cast<std::uint64_t>(n)); }
