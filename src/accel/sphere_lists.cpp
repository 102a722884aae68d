#include "accel/sphere_lists.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "accel/bounds.h"
#include "accel/candidates.h"
#include "accel/tree_walk.h"

// A list holds every sphere near a segment from its own sphere's centre:
// towards a light for a shadow list, of length zero for the nearby list.
// Why "near" is wide enough is docs/bounds.md, steps L1 to L8.

namespace {

constexpr std::size_t pairLimit = std::size_t{1} << 23;
// A longer list is slower than the tree, and lists together stay within
// 32 MiB; lists beyond either take the tree.
constexpr std::size_t listLimit = 64;
constexpr std::size_t memberLimit = std::size_t{1} << 23;
constexpr unsigned unmade = ~0u;
constexpr unsigned listless = ~0u - 1;

double reachOf(sphere const& a) {
    // L2.
    double const r = std::fabs(static_cast<double>(a.radius));
    return std::sqrt(r * r + startOffset * startOffset) + startPerRadius * r + startConstant;
}

// L4: how far along its ray a nearby list covers.
double spanOf(sphere const& a) { return 2.0 * reachOf(a) + 1.0; }

struct segment {
    double from[3];
    double along[3];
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
        dot += v[a] * seg.along[a];
        far += std::fabs(v[a]);
    }
    double const s = seg.length > 0.0 ? std::clamp(dot / (seg.length * seg.length), 0.0, 1.0) : 0.0;
    double gap = 0.0;
    for (int a = 0; a < 3; ++a) {
        double const off = v[a] - s * seg.along[a];
        gap += off * off;
    }
    double const radius = std::fabs(static_cast<double>(b.radius));
    // L5.
    double const limit = radius + widened(padAt(pad, far + seg.reach, radius) + seg.reach);
    return gap <= limit * limit;
}

// The tree's spheres near the segment, A's own first; false when there are
// more than any list keeps.
bool collect(sphereTree const& tree, segment const& seg, rayPad const& pad, unsigned own, std::vector<unsigned>& out) {
    float const start[3] = {static_cast<float>(seg.from[0]), static_cast<float>(seg.from[1]),
                            static_cast<float>(seg.from[2])};
    float dir[3];
    double moved = 0.0;
    for (int a = 0; a < 3; ++a) {
        dir[a] = static_cast<float>(seg.along[a]);
        // L6.
        moved += 2.0 * unitRoundoff * std::fabs(seg.along[a]);
    }
    // L5, L6: the box holds what near() accepts.
    rayPad const widest{pad.length, widened(pad.perDistance), widened(pad.perRadius),
                        widened(padAt(pad, seg.reach, 0.0) + seg.reach) + moved};
    boxQuery q;
    prepareQuery(start, dir, 0.0f, widest, HUGE_VAL, farOf(start, tree.bounds), static_cast<double>(tree.largestRadius),
                 q);
    auto const keep = [&](sphere const& b, unsigned id) {
        if (near(b, seg, pad)) {
            out.push_back(id);
        }
        return out.size() > listLimit;
    };
    bool const tooMany = walkLeaves<false>(
        tree, q, 1.0f, [&](std::uint32_t first, std::uint32_t count) { return testLeaf(tree, first, count, keep); });
    auto const self = std::find(out.begin(), out.end(), own);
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
// that hitSphere accepts A on; ball as above.
bool mayBeatOwn(sphere const& a, double reach, sphere const& b, double ball, rayPad const& pad) {
    double squared = 0.0;
    for (int k = 0; k < 3; ++k) {
        double const v = axisOf(b.center, k) - axisOf(a.center, k);
        squared += v * v;
    }
    double const apart = std::sqrt(squared);
    double const radius = std::fabs(static_cast<double>(b.radius));
    return apart <= widened(ball + radius + padAt(pad, apart + reach, radius));
}

// Moves the inner prefix of a nearby list (A first) to its front and gives
// its length; 0 when the list cannot tell, so that rays never use it.
std::size_t innerPrefix(std::vector<unsigned>& found, scene const& s, unsigned from, double listReach,
                        rayPad const& pad) {
    sphere const& a = s.spheres[from];
    if (found.empty() || found.front() != from) {
        return 0;
    }
    double const radius = std::fabs(static_cast<double>(a.radius));
    double const reach = reachOf(a);
    double const own = radius + padAt(pad, reach, radius);
    double const ball = widened(std::max(reach, own));
    if (!(ball <= listReach)) {
        return 0;
    }
    auto const rest = std::stable_partition(found.begin() + 1, found.end(),
                                            [&](unsigned b) { return mayBeatOwn(a, reach, s.spheres[b], ball, pad); });
    return static_cast<std::size_t>(rest - found.begin());
}

// Finds the spheres of one list and appends them, or marks it as one that
// takes the tree. Short of memory a list is simply not kept.
void makeList(sphereLists& lists, sphereTree const& tree, scene const& s, unsigned from, std::size_t pair,
              unsigned lit) {
    lists.count[pair] = listless;
    sphere const& a = s.spheres[from];
    segment seg{};
    for (int k = 0; k < 3; ++k) {
        seg.from[k] = axisOf(a.center, k);
    }
    rayPad pad;
    if (lit < s.lights.size()) {
        light const& l = s.lights[lit];
        if (!usableLight(l)) {
            return;
        }
        double squared = 0.0;
        for (int k = 0; k < 3; ++k) {
            seg.along[k] = axisOf(l.pos, k) - seg.from[k];
            squared += seg.along[k] * seg.along[k];
        }
        seg.length = std::sqrt(squared);
        // L3.
        seg.reach = reachOf(a) + dirPerDistance * (seg.length + reachOf(a)) + dirConstant;
        pad = padCovering(shadowStretch);
    } else {
        // L4.
        seg.reach = reachOf(a) + spanOf(a) * (1.0 + dirPerDistance) + dirConstant;
        pad = padCovering(nearbyStretch);
    }
    try {
        std::vector<unsigned> found;
        if (!collect(tree, seg, pad, from, found) || lists.members.size() + found.size() > memberLimit) {
            return;
        }
        if (lit == s.lights.size()) {
            lists.inner[lists.slot[from]] = static_cast<unsigned>(innerPrefix(found, s, from, seg.reach, pad));
        }
        lists.members.insert(lists.members.end(), found.begin(), found.end());
        lists.first[pair] = static_cast<unsigned>(lists.members.size() - found.size());
        lists.count[pair] = static_cast<unsigned>(found.size());
    } catch (std::bad_alloc const&) {
        lists.count[pair] = listless;
    }
}

double lengthOf(vecteur const& dir) { return std::sqrt(1.0 + stretchOf(dir)); }

// listFor, inline in the two scans that ask it on every ray.
[[gnu::always_inline]] inline unsigned const* listAt(sphereLists& lists, sphereTree const& tree, scene const& s,
                                                     ray const& r, unsigned from, unsigned which, std::size_t& count) {
    if (lists.perSphere == 0) {
        return nullptr;
    }
    unsigned const row = lists.slot[from];
    if (row == noSlot) {
        return nullptr;
    }
    double const stretch = which + 1 < lists.perSphere ? shadowStretch : nearbyStretch;
    if (!(std::fabs(stretchOf(r.dir)) <= stretch)) {
        return nullptr;  // also refuses NaN and infinite directions
    }
    point const& c = s.spheres[from].center;
    double const dx = static_cast<double>(r.start.x) - static_cast<double>(c.x);
    double const dy = static_cast<double>(r.start.y) - static_cast<double>(c.y);
    double const dz = static_cast<double>(r.start.z) - static_cast<double>(c.z);
    if (!(dx * dx + dy * dy + dz * dz <= lists.reachSquared[row])) {
        return nullptr;
    }
    std::size_t const pair = row * lists.perSphere + which;
    if (lists.count[pair] == unmade) {
        makeList(lists, tree, s, from, pair, which);
    }
    if (lists.count[pair] == listless) {
        return nullptr;
    }
    count = lists.count[pair];
    return lists.members.data() + lists.first[pair];
}

}  // namespace

unsigned const* listFor(sphereLists& lists, sphereTree const& tree, scene const& s, ray const& r, unsigned from,
                        unsigned which, std::size_t& count) {
    return listAt(lists, tree, s, r, from, which, count);
}

sphereLists makeLists(scene const& s, sphereTree const& tree) {
    sphereLists lists;
    std::size_t const spheres = tree.leafIds.size();
    std::size_t const perSphere = s.lights.size() + 1;
    if (spheres == 0 || spheres > pairLimit / perSphere) {
        return lists;
    }
    try {
        lists.slot.assign(s.spheres.size(), noSlot);
        lists.reachSquared.resize(spheres);
        for (unsigned row = 0; row < spheres; ++row) {
            lists.slot[tree.leafIds[row]] = row;
            double const reach = reachOf(s.spheres[tree.leafIds[row]]);
            lists.reachSquared[row] = reach * reach;
        }
        lists.inner.assign(spheres, 0);
        lists.first.assign(spheres * perSphere, 0);
        lists.count.assign(spheres * perSphere, unmade);
        lists.perSphere = perSphere;
    } catch (std::bad_alloc const&) {
        return {};
    }
    return lists;
}

bool shadowed(sphereLists& lists, sphereTree const& tree, scene const& s, ray const& shadow, float distance,
              unsigned from, unsigned lit) {
    std::size_t count = 0;
    unsigned const* list = listAt(lists, tree, s, shadow, from, lit, count);
    if (list == nullptr) {
        return anyHit(tree, s, shadow, distance);
    }
    auto const blocks = [&](unsigned i) {
        float limit = distance;
        return hitSphere(shadow, s.spheres[i], limit);
    };
    // Plain loops: most lists hold one or two spheres.
    for (std::size_t k = 0; k < count; ++k) {
        if (blocks(list[k])) {
            return true;
        }
    }
    for (unsigned i : tree.unbounded) {
        if (blocks(i)) {
            return true;
        }
    }
    return false;
}

int nearestFrom(sphereLists& lists, sphereTree const& tree, scene const& s, ray const& r, float& t, unsigned from) {
    int nearest = -1;
    std::size_t count = 0;
    unsigned const* list = listAt(lists, tree, s, r, from, static_cast<unsigned>(s.lights.size()), count);
    if (list == nullptr) {
        return nearestHit(tree, s, r, t, nearest);
    }
    std::size_t k = 0;
    std::size_t const inner = lists.inner[lists.slot[from]];
    bool metOwn = false;
    if (inner > 0) {
        // The list starts with A: a ray that meets A needs only the prefix.
        consider(s.spheres[from], from, r, t, nearest);
        k = 1;
        metOwn = nearest != -1;
    }
    for (std::size_t const end = metOwn ? inner : count; k < end; ++k) {
        consider(s.spheres[list[k]], list[k], r, t, nearest);
    }
    for (unsigned i : tree.unbounded) {
        consider(s.spheres[i], i, r, t, nearest);
    }
    if (metOwn) {
        return nearest;
    }
    // A hit within the list's span is the nearest of all: any sphere with a
    // root at or below it would be in the list. A ray from inside its
    // sphere always finds one, where it leaves the sphere.
    // A list that holds every sphere of the tree has tested every root.
    if (count == tree.leafIds.size()) {
        return nearest;
    }
    double const length = lengthOf(r.dir);
    double const span = spanOf(s.spheres[from]);
    if (nearest != -1 && static_cast<double>(t) * length <= span) {
        return nearest;
    }
    // L8: so no sphere has a root within the span: the walk starts past it,
    // rounded down.
    float const low = std::max(selfHitMargin, static_cast<float>(span / length * (1.0 - floatSlack)));
    return nearestHit(tree, s, r, t, nearest, low);
}
