#include "accel/tree/build/split.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include "accel/tree/extent.h"

namespace {

// Four floats as one value, GCC's and Clang's vector extension: SSE on
// x86-64, NEON on aarch64, lane by lane elsewhere. A sphere's centre and
// radius lie as four floats, so one load reads them.
using float4 = float __attribute__((vector_size(16)));
using int4 = int __attribute__((vector_size(16)));

static_assert(offsetof(sphere, radius) == 3 * sizeof(float), "centre and radius are four floats in a row");

// Bins of a node: as many as its spheres up to binCount, since a plane
// between two bins only counts where a centre lies on either side.
constexpr int binCount = 16;
// Less than a bin's width: the farthest centre falls inside the last bin
// (the clamp in binsOf catches what rounding leaves over).
constexpr float binInside = 0.001f;
// An axis whose centres lie closer than this is not binned: its scale
// could overflow.
constexpr float flatWidth = 1e-30f;

constexpr float4 infinite{HUGE_VALF, HUGE_VALF, HUGE_VALF, HUGE_VALF};

float4 centreAndRadius(sphere const& one) {
    float4 c;
    std::memcpy(&c, &one, sizeof c);
    return c;
}

float4 lower(float4 a, float4 b) { return a < b ? a : b; }
float4 higher(float4 a, float4 b) { return a > b ? a : b; }

// The map of centres to count bins: bin = (c - lo) * scale, 0 on a flat
// axis (and in the fourth lane, the radius's).
struct binning {
    float4 lo;
    float4 scale;
    float last;
    int count;
};

binning binningOf(centreBox const& centres, unsigned spheres) {
    binning g{};
    g.count = static_cast<int>(std::min(spheres, unsigned{binCount}));
    g.last = static_cast<float>(g.count - 1);
    float const span = static_cast<float>(g.count) - binInside;
    for (int a = 0; a < 3; ++a) {
        float const width = centres.hi[a] - centres.lo[a];
        g.lo[a] = centres.lo[a];
        g.scale[a] = width > flatWidth ? span / width : 0.0f;
    }
    return g;
}

// The bins of the centre's three coordinates. c - lo is at least 0 and,
// with the scale, finite: the conversion is defined.
int4 binsOf(binning const& g, float4 c) {
    float4 const f = (c - g.lo) * g.scale;
    return __builtin_convertvector(f < g.last ? f : g.last, int4);
}

// The box of a bin's spheres (the fourth lane unused) and their number.
struct bin {
    float4 lo;
    float4 hi;
    unsigned count;
};

constexpr bin emptyBin{infinite, -infinite, 0};

void add(bin& into, bin const& other) {
    into.lo = lower(into.lo, other.lo);
    into.hi = higher(into.hi, other.hi);
    into.count += other.count;
}

using axisBins = bin[binCount];

// One pass over the spheres fills the bins of all three axes.
void fillBins(sphereRange r, binning const& g, axisBins (&bins)[3]) {
    for (unsigned k = 0; k < r.count; ++k) {
        float4 const c = centreAndRadius(r.spheres[k]);
        float const size = std::fabs(c[3]);
        float4 const radius{size, size, size, size};
        float4 const lo = c - radius;
        float4 const hi = c + radius;
        int4 const at = binsOf(g, c);
        for (int axis = 0; axis < 3; ++axis) {
            bin& into = bins[axis][at[axis]];
            into.lo = lower(into.lo, lo);
            into.hi = higher(into.hi, hi);
            ++into.count;
        }
    }
}

// Half the surface area; an estimate, so single precision will do.
float areaOf(bin const& b) {
    float4 const size = b.hi - b.lo;
    return size[0] * size[1] + size[1] * size[2] + size[2] * size[0];
}

// A plane: bins 0 to bins - 1 of the axis go to the first group.
struct plane {
    int axis = -1;
    int bins = 0;
    float cost = HUGE_VALF;
};

// The cheapest plane of one axis, where cheaper than best; no plane leaves a
// side empty, and the first of equal costs stays.
void cheapestOn(axisBins const& bins, int count, int axis, plane& best) {
    float rightArea[binCount];
    unsigned rightCount[binCount];
    bin side = emptyBin;
    for (int i = count - 1; i > 0; --i) {
        add(side, bins[i]);
        rightArea[i] = areaOf(side);
        rightCount[i] = side.count;
    }
    side = emptyBin;
    for (int i = 1; i < count; ++i) {
        add(side, bins[i - 1]);
        if (side.count == 0 || rightCount[i] == 0) {
            continue;
        }
        float const cost =
            areaOf(side) * static_cast<float>(side.count) + rightArea[i] * static_cast<float>(rightCount[i]);
        if (cost < best.cost) {
            best = {axis, i, cost};
        }
    }
}

void store(float4 lo, float4 hi, centreBox& box) {
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = lo[a];
        box.hi[a] = hi[a];
    }
}

// Moves the spheres on the near side of p to the front, noting each side's
// centres; the size of the first group. Each sphere is swapped into place,
// and the box of its side picked by index, whichever side it goes to: a
// branch on the side would be mispredicted about every other sphere.
unsigned partition(sphereRange r, binning const& g, plane const& p, centreBox& left, centreBox& right) {
    float4 lo[2] = {infinite, infinite};
    float4 hi[2] = {-infinite, -infinite};
    unsigned near = 0;
    for (unsigned k = 0; k < r.count; ++k) {
        sphere const one = r.spheres[k];
        unsigned const id = r.ids[k];
        float4 const c = centreAndRadius(one);
        unsigned const goesLeft = binsOf(g, c)[p.axis] < p.bins ? 1u : 0u;
        lo[goesLeft] = lower(lo[goesLeft], c);
        hi[goesLeft] = higher(hi[goesLeft], c);
        r.spheres[k] = r.spheres[near];
        r.ids[k] = r.ids[near];
        r.spheres[near] = one;
        r.ids[near] = id;
        near += goesLeft;
    }
    store(lo[1], hi[1], left);
    store(lo[0], hi[0], right);
    return near;
}

// The range halved where it lies.
unsigned halve(sphereRange r, centreBox& left, centreBox& right) {
    unsigned const half = r.count / 2;
    left = centresOf(r.spheres, half);
    right = centresOf(r.spheres + half, r.count - half);
    return half;
}

}  // namespace

centreBox centresOf(sphere const* spheres, unsigned count) {
    float4 lo = infinite;
    float4 hi = -infinite;
    for (unsigned k = 0; k < count; ++k) {
        float4 const c = centreAndRadius(spheres[k]);
        lo = lower(lo, c);
        hi = higher(hi, c);
    }
    centreBox box{};
    store(lo, hi, box);
    return box;
}

unsigned splitByArea(sphereRange r, centreBox const& centres, centreBox& left, centreBox& right) {
    binning const g = binningOf(centres, r.count);
    axisBins bins[3];
    for (auto& axis : bins) {
        std::fill(axis, axis + g.count, emptyBin);
    }
    fillBins(r, g, bins);
    plane best;
    for (int axis = 0; axis < 3; ++axis) {
        if (g.scale[axis] > 0.0f) {
            cheapestOn(bins[axis], g.count, axis, best);
        }
    }
    if (best.axis < 0) {
        return halve(r, left, right);
    }
    return partition(r, g, best, left, right);
}

unsigned splitAtMedian(sphereRange r, centreBox const& centres, centreBox& left, centreBox& right) {
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
        if (centres.hi[a] - centres.lo[a] > centres.hi[axis] - centres.lo[axis]) {
            axis = a;
        }
    }
    std::vector<unsigned> order(r.count);
    std::iota(order.begin(), order.end(), 0u);
    unsigned* const middle = order.data() + r.count / 2;
    std::nth_element(order.data(), middle, order.data() + r.count, [&](unsigned a, unsigned b) {
        return axisOf(r.spheres[a].center, axis) < axisOf(r.spheres[b].center, axis);
    });
    std::vector<sphere> const spheres(r.spheres, r.spheres + r.count);
    std::vector<unsigned> const ids(r.ids, r.ids + r.count);
    for (unsigned k = 0; k < r.count; ++k) {
        r.spheres[k] = spheres[order[k]];
        r.ids[k] = ids[order[k]];
    }
    return halve(r, left, right);
}
