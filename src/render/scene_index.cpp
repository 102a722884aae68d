#include "render/scene_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/intersect.h"
#include "render/bounds.h"
#include "render/tracer.h"

namespace {

constexpr unsigned leafSize = 4;
// Past this depth nodes split in half: at most 24 + 30 levels for 2^32
// spheres, within the 64 entries of the traversal stacks.
constexpr int balancedBelow = 24;
// Above this many spheres a node is halved at the median of its widest axis:
// the surface-area search sorts three times per node, too slow for a million
// spheres, and at that size the median split is about as good.
constexpr unsigned medianAbove = 256;
constexpr float nearestLimit = 20000.0f;

std::array<std::uint32_t, 4> bitsOf(sphere const& s) {
    std::array<float, 4> const fields{s.center.x, s.center.y, s.center.z, s.radius};
    std::array<std::uint32_t, 4> bits{};
    std::memcpy(bits.data(), fields.data(), sizeof bits);
    return bits;
}

// The first sphere of each group of bit-identical ones, in index order.
std::vector<unsigned> distinctSpheres(std::vector<sphere> const& spheres) {
    std::vector<unsigned> order(spheres.size());
    for (unsigned i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        auto const bitsA = bitsOf(spheres[a]);
        auto const bitsB = bitsOf(spheres[b]);
        return bitsA != bitsB ? bitsA < bitsB : a < b;
    });
    std::vector<unsigned> kept;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || bitsOf(spheres[order[k]]) != bitsOf(spheres[order[k - 1]])) {
            kept.push_back(order[k]);
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

double coordinate(vecteur const& v, int axis) { return static_cast<double>(axis == 0 ? v.x : axis == 1 ? v.y : v.z); }

double coordinate(point const& p, int axis) { return static_cast<double>(axis == 0 ? p.x : axis == 1 ? p.y : p.z); }

void fitNode(node& n, std::vector<sphere> const& spheres, unsigned const* ids, unsigned count) {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    n.radius = 0.0;
    for (unsigned k = 0; k < count; ++k) {
        sphere const& s = spheres[ids[k]];
        double const r = std::fabs(static_cast<double>(s.radius));
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], coordinate(s.center, a) - r);
            hi[a] = std::max(hi[a], coordinate(s.center, a) + r);
        }
        n.radius = std::max(n.radius, r);
    }
    // The rounding of mid and half is far below the pad's constant term.
    n.halfSum = 0.0;
    for (int a = 0; a < 3; ++a) {
        n.mid[a] = 0.5 * (lo[a] + hi[a]);
        n.half[a] = 0.5 * (hi[a] - lo[a]);
        n.halfSum += n.half[a];
    }
}

struct extent {
    double lo[3];
    double hi[3];
};

void grow(extent& e, sphere const& s) {
    double const r = std::fabs(static_cast<double>(s.radius));
    for (int a = 0; a < 3; ++a) {
        e.lo[a] = std::min(e.lo[a], coordinate(s.center, a) - r);
        e.hi[a] = std::max(e.hi[a], coordinate(s.center, a) + r);
    }
}

double area(extent const& e) {
    double const x = e.hi[0] - e.lo[0];
    double const y = e.hi[1] - e.lo[1];
    double const z = e.hi[2] - e.lo[2];
    return x * y + y * z + z * x;
}

constexpr extent emptyExtent{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};

// Splits by centres along the axis and at the place where the two boxes'
// surface areas times their sphere counts are least: the expected cost of a
// ray through the node. Deep down (flat or collinear spheres give no area to
// compare) it halves the count instead, so the depth stays within the
// traversal stacks.
void buildChildren(sceneIndex& index, std::vector<sphere> const& spheres, unsigned at, unsigned first, unsigned count,
                   unsigned split, int depth, std::vector<double>& rightAreas);

void buildNode(sceneIndex& index, std::vector<sphere> const& spheres, unsigned at, unsigned first, unsigned count,
               int depth, std::vector<double>& rightAreas) {
    unsigned* ids = index.leafSpheres.data() + first;
    fitNode(index.nodes[at], spheres, ids, count);
    if (count <= leafSize) {
        index.nodes[at].first = first;
        index.nodes[at].count = count;
        return;
    }
    if (count > medianAbove) {
        extent centres = emptyExtent;
        for (unsigned k = 0; k < count; ++k) {
            for (int a = 0; a < 3; ++a) {
                centres.lo[a] = std::min(centres.lo[a], coordinate(spheres[ids[k]].center, a));
                centres.hi[a] = std::max(centres.hi[a], coordinate(spheres[ids[k]].center, a));
            }
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a) {
            if (centres.hi[a] - centres.lo[a] > centres.hi[axis] - centres.lo[axis]) {
                axis = a;
            }
        }
        std::nth_element(ids, ids + count / 2, ids + count, [&](unsigned a, unsigned b) {
            return coordinate(spheres[a].center, axis) < coordinate(spheres[b].center, axis);
        });
        buildChildren(index, spheres, at, first, count, count / 2, depth, rightAreas);
        return;
    }
    int bestAxis = 0;
    unsigned bestSplit = count / 2;
    double bestCost = depth < balancedBelow ? HUGE_VAL : -HUGE_VAL;
    for (int axis = 0; axis < 3 && depth < balancedBelow; ++axis) {
        std::sort(ids, ids + count, [&](unsigned a, unsigned b) {
            return coordinate(spheres[a].center, axis) < coordinate(spheres[b].center, axis);
        });
        extent right = emptyExtent;
        for (unsigned k = count; k-- > 1;) {
            grow(right, spheres[ids[k]]);
            rightAreas[k] = area(right);
        }
        extent left = emptyExtent;
        for (unsigned k = 1; k < count; ++k) {
            grow(left, spheres[ids[k - 1]]);
            double const cost = area(left) * k + rightAreas[k] * (count - k);
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = axis;
                bestSplit = k;
            }
        }
    }
    std::sort(ids, ids + count, [&](unsigned a, unsigned b) {
        return coordinate(spheres[a].center, bestAxis) < coordinate(spheres[b].center, bestAxis);
    });
    buildChildren(index, spheres, at, first, count, bestSplit, depth, rightAreas);
}

void buildChildren(sceneIndex& index, std::vector<sphere> const& spheres, unsigned at, unsigned first, unsigned count,
                   unsigned split, int depth, std::vector<double>& rightAreas) {
    auto const children = static_cast<unsigned>(index.nodes.size());
    index.nodes.push_back({});
    index.nodes.push_back({});
    index.nodes[at].first = children;
    index.nodes[at].count = 0;
    buildNode(index, spheres, children, first, split, depth + 1, rightAreas);
    buildNode(index, spheres, children + 1, first + split, count - split, depth + 1, rightAreas);
}

// A ray prepared for box tests, in double.
struct frame {
    double start[3];
    double inverse[3];  // unused where the component is zero
    double sign[3];     // of the component: which face the ray meets first
    bool flat[3];       // the component is zero: the ray stays in one plane
    rayPad pad;
};

bool prepare(ray const& r, frame& f) {
    if (!boundableRay(r, f.pad)) {
        return false;
    }
    double const dir[3] = {coordinate(r.dir, 0), coordinate(r.dir, 1), coordinate(r.dir, 2)};
    for (int a = 0; a < 3; ++a) {
        f.start[a] = coordinate(r.start, a);
    }
    for (int a = 0; a < 3; ++a) {
        f.flat[a] = dir[a] == 0.0;
        f.inverse[a] = f.flat[a] ? 0.0 : 1.0 / dir[a];
        f.sign[a] = dir[a] < 0.0 ? -1.0 : 1.0;
    }
    return true;
}

// Whether start + tau dir, 0.1 <= tau <= limit, meets the node's box widened
// by this ray's pad; entry is the smallest such tau. reach bounds the
// distance of any centre that can have a root below limit.
bool enters(node const& n, frame const& f, double limit, double reach, double& entry) {
    // The sum of the per-axis reaches is no shorter than the distance to the
    // farthest corner, and needs no square root.
    double toMid[3];
    double far = n.halfSum;
    for (int a = 0; a < 3; ++a) {
        toMid[a] = n.mid[a] - f.start[a];
        far += std::fabs(toMid[a]);
    }
    double const pad = f.pad.perDistance * std::min(far, reach) + f.pad.perRadius * n.radius + f.pad.constant;
    double low = 0.1;
    double high = limit;
    for (int a = 0; a < 3; ++a) {
        double const extent = n.half[a] + pad;
        // A zero component never meets 0 * inf: the start is in the slab or not.
        if (f.flat[a]) {
            if (std::fabs(toMid[a]) > extent) {
                return false;
            }
            continue;
        }
        double const reachNear = toMid[a] - f.sign[a] * extent;
        double const reachFar = toMid[a] + f.sign[a] * extent;
        low = std::max(low, reachNear * f.inverse[a]);
        high = std::min(high, reachFar * f.inverse[a]);
    }
    entry = low;
    return low <= high;
}

struct pending {
    unsigned at;
    double entry;
};

}  // namespace

sceneIndex buildIndex(scene const& s, std::size_t scanUnder) {
    sceneIndex index;
    std::vector<unsigned> const kept = distinctSpheres(s.spheres);
    for (unsigned i : kept) {
        sphere const& one = s.spheres[i];
        if (!boundable(one)) {
            index.always.push_back(i);
            continue;
        }
        index.disks.push_back({coordinate(one.center, 0), coordinate(one.center, 1), viewDiskRadiusSquared(one), i});
        index.leafSpheres.push_back(i);
    }
    index.scanOnly = kept.size() < scanUnder;
    if (!index.leafSpheres.empty()) {
        index.nodes.reserve(2 * index.leafSpheres.size() / leafSize + 2);
        index.nodes.push_back({});
        std::vector<double> rightAreas(index.leafSpheres.size());
        buildNode(index, s.spheres, 0, 0, static_cast<unsigned>(index.leafSpheres.size()), 0, rightAreas);
        index.blockers = buildBlockers(s, index);
    }
    return index;
}

void considerSphere(scene const& s, unsigned i, ray const& r, float& t, int& nearest) {
    float root = nearestLimit;
    if (hitSphere(r, s.spheres[i], root) && (root < t || (root == t && static_cast<int>(i) < nearest))) {
        t = root;
        nearest = static_cast<int>(i);
    }
}

int nearestHit(scene const& s, sceneIndex const& index, ray const& r, float& t) {
    frame f;
    if (index.scanOnly || !prepare(r, f)) {
        return scanNearest(s, r, t);
    }
    int nearest = -1;
    for (unsigned i : index.always) {
        considerSphere(s, i, r, t, nearest);
    }
    if (index.nodes.empty()) {
        return nearest;
    }
    // Nearer child first; a box entered beyond the best root so far cannot
    // hold a nearer one, but one entered exactly there can hold a tie.
    pending stack[64];
    int depth = 0;
    double entry = 0.0;
    float reachAt = t;
    double reach = reachLimit(f.pad, static_cast<double>(t), index.nodes[0].radius);
    if (!enters(index.nodes[0], f, static_cast<double>(t), reach, entry)) {
        return nearest;
    }
    stack[depth++] = {0, entry};
    while (depth > 0) {
        pending const top = stack[--depth];
        if (top.entry > static_cast<double>(t)) {
            continue;
        }
        node const& n = index.nodes[top.at];
        if (n.count > 0) {
            for (unsigned k = 0; k < n.count; ++k) {
                considerSphere(s, index.leafSpheres[n.first + k], r, t, nearest);
            }
            if (t != reachAt) {
                reachAt = t;
                reach = reachLimit(f.pad, static_cast<double>(t), index.nodes[0].radius);
            }
            continue;
        }
        double entryA = 0.0;
        double entryB = 0.0;
        bool const a = enters(index.nodes[n.first], f, static_cast<double>(t), reach, entryA);
        bool const b = enters(index.nodes[n.first + 1], f, static_cast<double>(t), reach, entryB);
        if (a && b) {
            bool const aFirst = entryA <= entryB;
            stack[depth++] = aFirst ? pending{n.first + 1, entryB} : pending{n.first, entryA};
            stack[depth++] = aFirst ? pending{n.first, entryA} : pending{n.first + 1, entryB};
        } else if (a) {
            stack[depth++] = {n.first, entryA};
        } else if (b) {
            stack[depth++] = {n.first + 1, entryB};
        }
    }
    return nearest;
}

bool shadowed(scene const& s, sceneIndex const& index, ray const& r, float distance, unsigned from, unsigned lit) {
    auto const blocks = [&](unsigned i) {
        float limit = distance;
        return hitSphere(r, s.spheres[i], limit);
    };
    unsigned const* list = nullptr;
    std::size_t count = 0;
    if (from != noSlot && blockersFor(index, s, r, from, lit, list, count)) {
        for (unsigned i : index.always) {
            if (blocks(i)) {
                return true;
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (blocks(list[k])) {
                return true;
            }
        }
        return false;
    }
    frame f;
    if (index.scanOnly || !prepare(r, f)) {
        return scanShadow(s, r, distance);
    }
    for (unsigned i : index.always) {
        if (blocks(i)) {
            return true;
        }
    }
    if (index.nodes.empty()) {
        return false;
    }
    unsigned stack[64];
    int depth = 0;
    double entry = 0.0;
    double const reach = reachLimit(f.pad, static_cast<double>(distance), index.nodes[0].radius);
    if (!enters(index.nodes[0], f, static_cast<double>(distance), reach, entry)) {
        return false;
    }
    stack[depth++] = 0;
    while (depth > 0) {
        node const& n = index.nodes[stack[--depth]];
        if (n.count > 0) {
            for (unsigned k = 0; k < n.count; ++k) {
                if (blocks(index.leafSpheres[n.first + k])) {
                    return true;
                }
            }
            continue;
        }
        for (unsigned child : {n.first, n.first + 1}) {
            if (enters(index.nodes[child], f, static_cast<double>(distance), reach, entry)) {
                stack[depth++] = child;
            }
        }
    }
    return false;
}
