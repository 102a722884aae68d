#include "accel/lists/collect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "accel/bounds.h"
#include "accel/tree/box_query.h"
#include "accel/tree/leaf_walk.h"

// A list holds every sphere near a segment from its own sphere's centre:
// towards a light for a shadow list, of length zero for the nearby list.
// Why "near" is wide enough is docs/bounds.md, steps L1 to L9.

namespace {

struct segment {
    double from[3];
    double toEnd[3];  // from + toEnd is its far end
    double length;
    double reach;  // how far from the segment the ray's points may be
};

// Whether B comes within |rB| + its allowance of the segment.
bool near(sphere const& b, segment const& seg, rayPad const& pad) {
    double v[3];
    double dot = 0.0;
    double far = 0.0;
    for (int a = 0; a < 3; ++a) {
        v[a] = axisOf(b.center, a) - seg.from[a];
        dot += v[a] * seg.toEnd[a];
        far += std::fabs(v[a]);
    }
    double const at = seg.length > 0.0 ? std::clamp(dot / (seg.length * seg.length), 0.0, 1.0) : 0.0;
    double gap = 0.0;
    for (int a = 0; a < 3; ++a) {
        double const off = v[a] - at * seg.toEnd[a];
        gap += off * off;
    }
    double const limit = listNearLimit(pad, far, seg.reach, std::fabs(static_cast<double>(b.radius)));
    return gap <= limit * limit;
}

// What the walk of collect() carries to each leaf.
struct collecting {
    sphereTree const& tree;
    segment const& seg;
    rayPad const& pad;
    std::size_t limit;
    std::vector<unsigned>& out;
};

// Keeps the leaf's spheres near the segment; true once there are too many.
bool collectLeaf(void* context, std::uint32_t first, std::uint32_t count) {
    auto& c = *static_cast<collecting*>(context);
    for (std::uint32_t p = first; p < first + count; ++p) {
        if (near(c.tree.leafSpheres[p], c.seg, c.pad)) {
            c.out.push_back(p);
            if (c.out.size() > c.limit) {
                return true;
            }
        }
    }
    return false;
}

// The tree's spheres near the segment, as positions in its leaf order, A's
// own first; false when there are more than limit.
bool collect(listSource const& source, segment const& seg, rayPad const& pad, unsigned own, std::size_t limit,
             std::vector<unsigned>& out) {
    sphereTree const& tree = source.tree;
    float const start[3] = {static_cast<float>(seg.from[0]), static_cast<float>(seg.from[1]),
                            static_cast<float>(seg.from[2])};
    float const dir[3] = {static_cast<float>(seg.toEnd[0]), static_cast<float>(seg.toEnd[1]),
                          static_cast<float>(seg.toEnd[2])};
    // The box holds what near() accepts.
    rayPad const widest = listWalkPad(pad, seg.reach, seg.toEnd);
    boxQuery q;
    prepareQuery(start, dir, 0.0f, widest, HUGE_VAL, farOf(start, tree.bounds), static_cast<double>(tree.largestRadius),
                 q);
    collecting c{tree, seg, pad, limit, out};
    bool const tooMany = source.walk(tree, q, 1.0f, {collectLeaf, &c});
    auto const self = std::find_if(out.begin(), out.end(), [&](unsigned p) { return tree.leafIds[p] == own; });
    if (self != out.end()) {
        std::iter_swap(out.begin(), self);
    }
    return !tooMany;
}

bool usableLight(light const& l) {
    for (float v : {l.pos.x, l.pos.y, l.pos.z}) {
        if (!std::isfinite(v) || std::fabs(static_cast<double>(v)) > lightLimit) {
            return false;
        }
    }
    return true;
}

// Whether B can have a root at or below A's own on a ray of A's nearby list
// that hitSphere accepts A on; ball is innerBall.
bool mayBeatOwn(sphere const& a, double reach, sphere const& b, double ball, rayPad const& pad) {
    double squared = 0.0;
    for (int k = 0; k < 3; ++k) {
        double const v = axisOf(b.center, k) - axisOf(a.center, k);
        squared += v * v;
    }
    double const apart = std::sqrt(squared);
    return apart <= innerLimit(pad, ball, apart, reach, std::fabs(static_cast<double>(b.radius)));
}

// Moves the inner prefix of a nearby list (A first) to its front and gives
// its length; 0 when the list cannot tell, so that rays never use it.
std::size_t innerPrefix(std::vector<unsigned>& found, sphereTree const& tree, sphere const& a, unsigned from,
                        double segmentReach, rayPad const& pad) {
    if (found.empty() || tree.leafIds[found.front()] != from) {
        return 0;
    }
    double const reach = listReach(a);
    double const ball = innerBall(a, pad);
    if (!(ball <= segmentReach)) {
        return 0;
    }
    auto const rest = std::stable_partition(found.begin() + 1, found.end(), [&](unsigned b) {
        return mayBeatOwn(a, reach, tree.leafSpheres[b], ball, pad);
    });
    return static_cast<std::size_t>(rest - found.begin());
}

// L9: keeps the keep spheres of a nearby list (A's own first) that can be
// met nearest along its rays, in leaf order after A, and gives the span they
// cover: no sphere left out has a root within it.
double keepNearest(std::vector<unsigned>& found, sphereTree const& tree, sphere const& a, unsigned from,
                   std::size_t keep, rayPad const& pad) {
    struct candidate {
        double need;
        unsigned position;
    };
    std::vector<candidate> ranked;
    ranked.reserve(found.size());
    for (unsigned const p : found) {
        sphere const& b = tree.leafSpheres[p];
        double squared = 0.0;
        for (int k = 0; k < 3; ++k) {
            double const v = axisOf(b.center, k) - axisOf(a.center, k);
            squared += v * v;
        }
        // A's own is kept whatever its need, in front.
        double const need = tree.leafIds[p] == from
                                ? -HUGE_VAL
                                : nearbyNeed(pad, a, std::sqrt(squared), std::fabs(static_cast<double>(b.radius)));
        ranked.push_back({need, p});
    }
    auto const byNeed = [](candidate const& x, candidate const& y) { return x.need < y.need; };
    auto const cut = ranked.begin() + static_cast<std::ptrdiff_t>(keep);
    std::nth_element(ranked.begin(), cut, ranked.end(), byNeed);
    double const covered = cut->need;
    auto const order = [](candidate const& c) { return std::make_pair(c.need != -HUGE_VAL, c.position); };
    std::sort(ranked.begin(), cut, [&](candidate const& x, candidate const& y) { return order(x) < order(y); });
    found.resize(keep);
    for (std::size_t k = 0; k < keep; ++k) {
        found[k] = ranked[k].position;
    }
    return covered;
}

// The segment of a list of sphere `own`: from its centre, of length zero.
segment segmentAt(sphere const& own) {
    segment seg{};
    for (int k = 0; k < 3; ++k) {
        seg.from[k] = axisOf(own.center, k);
    }
    return seg;
}

// The nearby list's segment and the pad of its rays.
segment nearbySegment(sphere const& a, rayPad& pad) {
    segment seg = segmentAt(a);
    seg.reach = nearbyListReach(a, nearbySpan(a));
    pad = padCovering(nearbyStretch);
    return seg;
}

// The segment of a shadow list towards l and the pad of its rays; false for
// a light without bounds (U1).
bool shadowSegment(sphere const& a, light const& l, segment& seg, rayPad& pad) {
    if (!usableLight(l)) {
        return false;
    }
    seg = segmentAt(a);
    double squared = 0.0;
    for (int k = 0; k < 3; ++k) {
        seg.toEnd[k] = axisOf(l.pos, k) - seg.from[k];
        squared += seg.toEnd[k] * seg.toEnd[k];
    }
    seg.length = std::sqrt(squared);
    seg.reach = shadowListReach(a, seg.length);
    pad = padCovering(shadowStretch);
    return true;
}

}  // namespace

collection collectShadow(listSource const& source, unsigned from, unsigned light, std::size_t limit,
                         std::vector<unsigned>& found) {
    segment seg;
    rayPad pad;
    if (!shadowSegment(source.world.spheres[from], source.world.lights[light], seg, pad)) {
        return collection::noBounds;
    }
    return collect(source, seg, pad, from, limit, found) ? collection::kept : collection::tooLong;
}

collection collectNearby(listSource const& source, unsigned from, std::size_t limit, std::size_t keep,
                         std::vector<unsigned>& found, nearbyShape& shape) {
    rayPad pad;
    sphere const& own = source.world.spheres[from];
    segment const seg = nearbySegment(own, pad);
    bool const all = collect(source, seg, pad, from, limit, found);
    shape.near = found.size();
    if (!all) {
        return collection::tooLong;
    }
    shape.span = nearbySpan(own);
    if (found.size() > keep) {
        shape.span = std::min(shape.span, keepNearest(found, source.tree, own, from, keep, pad));
        // A span this short serves no ray.
        if (!(shape.span > 0.0)) {
            return collection::tooLong;
        }
    }
    shape.inner = innerPrefix(found, source.tree, own, from, nearbyListReach(own, shape.span), pad);
    return collection::kept;
}
