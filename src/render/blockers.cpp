#include "render/blockers.h"

#include <algorithm>
#include <cmath>

#include "render/bounds.h"
#include "render/scene_index.h"

// A shadow ray from sphere A to light L starts at a hit point P near A's
// surface: |P - cA| <= reachA, checked for every ray before its list is used.
// hitSphere accepts a blocker B only at X = P + r dir with 0.1 < r < d, and
// since dir is (L - P) / d up to a few roundings, X lies within
// 1e-5 d + 1e-3 of the segment from P to L (also a little past L), hence
// within reachA + that of the segment from cA to L. X is within
// |rB| + pad(VB) of cB (bounds.h), VB <= |cB - cA| + reachA. So B can block
// only if the segment cA..L comes within the sum of these of cB.

namespace {

// Shadow rays built with a true reciprocal of their length stay within a few
// ulps of unit length; rays farther off take the tree.
constexpr double shadowStretch = 1e-6;
constexpr std::size_t pairLimit = std::size_t{1} << 22;
// A longer list is slower than the tree, and lists together stay within
// 32 MiB; pairs beyond either take the tree.
constexpr std::size_t listLimit = 64;
constexpr std::size_t memberLimit = std::size_t{1} << 23;
constexpr double lightLimit = 1e7;

double reachOf(sphere const& a) {
    // The view ray's discriminant is off by up to about u (z + 10000)^2, which
    // moves hit points of small spheres by a few units; a wider start fails
    // the check and takes the tree.
    double const r = std::fabs(static_cast<double>(a.radius));
    return std::sqrt(r * r + 16.0) + 1e-3 * r + 0.01;
}

struct segment {
    double from[3];
    double along[3];
    double length;
    double reach;  // reachA plus the direction slack
};

double coordinate(point const& p, int axis) { return static_cast<double>(axis == 0 ? p.x : axis == 1 ? p.y : p.z); }

// How near the segment must come to a box of spheres for one of them to
// block, given the farthest the box reaches from cA.
double allowance(rayPad const& pad, segment const& seg, double far, double radius) {
    return (pad.perDistance * (far + seg.reach) + pad.perRadius * radius + pad.constant + seg.reach) * (1.0 + 1e-9) +
           1e-9;
}

bool meets(node const& n, segment const& seg, rayPad const& pad) {
    double far = n.halfSum;
    for (int a = 0; a < 3; ++a) {
        far += std::fabs(n.mid[a] - seg.from[a]);
    }
    double const grow = allowance(pad, seg, far, n.radius);
    double low = 0.0;
    double high = 1.0;
    for (int a = 0; a < 3; ++a) {
        double const lo = n.mid[a] - n.half[a] - grow;
        double const hi = n.mid[a] + n.half[a] + grow;
        if (seg.along[a] == 0.0) {
            if (seg.from[a] < lo || seg.from[a] > hi) {
                return false;
            }
            continue;
        }
        double near = (lo - seg.from[a]) / seg.along[a];
        double away = (hi - seg.from[a]) / seg.along[a];
        if (near > away) {
            std::swap(near, away);
        }
        low = std::max(low, near);
        high = std::min(high, away);
    }
    return low <= high;
}

bool near(sphere const& b, segment const& seg, rayPad const& pad) {
    double v[3];
    double dot = 0.0;
    double far = 0.0;
    for (int a = 0; a < 3; ++a) {
        v[a] = coordinate(b.center, a) - seg.from[a];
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
    double const limit = radius + allowance(pad, seg, far, radius);
    return gap <= limit * limit;
}

// Stops once the list is longer than any kept: such a pair takes the tree.
void collect(scene const& s, sceneIndex const& index, segment const& seg, rayPad const& pad,
             std::vector<unsigned>& out) {
    unsigned stack[64];
    int depth = 0;
    if (!meets(index.nodes[0], seg, pad)) {
        return;
    }
    stack[depth++] = 0;
    while (depth > 0 && out.size() <= listLimit) {
        node const& n = index.nodes[stack[--depth]];
        if (n.count > 0) {
            for (unsigned k = 0; k < n.count; ++k) {
                unsigned const i = index.leafSpheres[n.first + k];
                if (near(s.spheres[i], seg, pad)) {
                    out.push_back(i);
                }
            }
            continue;
        }
        for (unsigned child : {n.first, n.first + 1}) {
            if (meets(index.nodes[child], seg, pad)) {
                stack[depth++] = child;
            }
        }
    }
}

bool usableLight(light const& l) {
    for (float v : {l.pos.x, l.pos.y, l.pos.z}) {
        if (!std::isfinite(v) || std::fabs(static_cast<double>(v)) > lightLimit) {
            return false;
        }
    }
    return true;
}

constexpr unsigned unmade = ~0u;
constexpr unsigned listless = ~0u - 1;

// Finds the blockers of one pair and appends them, or marks the pair as one
// that takes the tree.
void makeList(blockerLists const& lists, scene const& s, sceneIndex const& index, unsigned from, std::size_t pair,
              light const& l) {
    lists.count[pair] = listless;
    if (!usableLight(l)) {
        return;
    }
    sphere const& a = s.spheres[from];
    segment seg{};
    double squared = 0.0;
    for (int k = 0; k < 3; ++k) {
        seg.from[k] = coordinate(a.center, k);
        seg.along[k] = coordinate(l.pos, k) - seg.from[k];
        squared += seg.along[k] * seg.along[k];
    }
    seg.length = std::sqrt(squared);
    seg.reach = reachOf(a) + 1e-5 * (seg.length + reachOf(a)) + 1e-3;
    std::vector<unsigned> found;
    collect(s, index, seg, padForStretch(shadowStretch), found);
    if (found.size() > listLimit || lists.members.size() + found.size() > memberLimit) {
        return;
    }
    lists.first[pair] = static_cast<unsigned>(lists.members.size());
    lists.count[pair] = static_cast<unsigned>(found.size());
    lists.members.insert(lists.members.end(), found.begin(), found.end());
}

}  // namespace

blockerLists buildBlockers(scene const& s, sceneIndex const& index) {
    blockerLists lists;
    std::size_t const spheres = index.leafSpheres.size();
    if (spheres == 0 || s.lights.empty() || spheres > pairLimit / s.lights.size()) {
        return lists;
    }
    lists.lights = s.lights.size();
    lists.slot.assign(s.spheres.size(), noSlot);
    unsigned row = 0;
    // Spheres outside the tree (no bounds, or repeats) keep no lists.
    for (disk const& d : index.disks) {
        lists.slot[d.sphere] = row++;
    }
    lists.first.assign(spheres * lists.lights, 0);
    lists.count.assign(spheres * lists.lights, unmade);
    return lists;
}

bool blockersFor(sceneIndex const& index, scene const& s, ray const& shadow, unsigned from, unsigned lit,
                 unsigned const*& list, std::size_t& count) {
    blockerLists const& lists = index.blockers;
    if (lists.lights == 0 || lists.slot[from] == noSlot) {
        return false;
    }
    if (!(std::fabs(stretchOf(shadow.dir)) <= shadowStretch)) {
        return false;  // also refuses NaN and infinite directions
    }
    point const& c = s.spheres[from].center;
    double const dx = static_cast<double>(shadow.start.x) - static_cast<double>(c.x);
    double const dy = static_cast<double>(shadow.start.y) - static_cast<double>(c.y);
    double const dz = static_cast<double>(shadow.start.z) - static_cast<double>(c.z);
    double const reach = reachOf(s.spheres[from]);
    if (!(dx * dx + dy * dy + dz * dz <= reach * reach)) {
        return false;
    }
    std::size_t const pair = lists.slot[from] * lists.lights + lit;
    if (lists.count[pair] == unmade) {
        makeList(lists, s, index, from, pair, s.lights[lit]);
    }
    if (lists.count[pair] == listless) {
        return false;
    }
    list = lists.members.data() + lists.first[pair];
    count = lists.count[pair];
    return true;
}
