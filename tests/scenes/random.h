#pragma once

#include <cmath>
#include <cstdint>

// A seeded generator whose stream is the same on every platform and
// compiler, so a family and a seed always name the same scene and a test
// case can be drawn again from its seed. The float and integer draws use
// exact operations alone; the double ones below add correctly rounded
// operations, logUniform the library's log and exp.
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

// True once in n draws, about.
inline bool oneIn(splitmix& g, int n) { return below(g, n) == 0; }

// In [0, 1): the top 53 bits scaled by 2^-53, exact in a double.
inline double unitDouble(splitmix& g) { return static_cast<double>(next(g) >> 11) * 0x1p-53; }

// In [lo, hi], in double.
inline double uniform(splitmix& g, double lo, double hi) { return lo + (hi - lo) * unitDouble(g); }

// Between lo > 0 and hi, as evenly over each power of ten as over the next.
inline double logUniform(splitmix& g, double lo, double hi) { return std::exp(uniform(g, std::log(lo), std::log(hi))); }

// A point of the unit ball, away from its centre: its direction is evenly
// spread over every direction, and so is that of any of its projections.
inline void inBall(splitmix& g, double out[3]) {
    double norm = 0.0;
    do {
        norm = 0.0;
        for (int a = 0; a < 3; ++a) {
            out[a] = uniform(g, -1.0, 1.0);
            norm += out[a] * out[a];
        }
    } while (norm > 1.0 || norm < 1e-6);
}
