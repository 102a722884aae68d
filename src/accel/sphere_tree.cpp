#include "accel/sphere_tree.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "accel/bounds.h"
#include "render/tracer.h"

namespace {

// The build works on a binary tree in double, then gathers each node's
// grandchildren into one four-wide node.
struct binaryNode {
    double lo[3];
    double hi[3];
    double radius;   // the largest |radius| below
    unsigned first;  // a leaf's first position, or the first of two children
    unsigned count;  // a leaf's number of spheres; 0 for a node
};

// Past this depth nodes split in half: at most 24 + 31 levels for 2^32
// spheres, within the traversal stack.
constexpr int balancedBelow = 24;
// Above this many spheres a node compares the planes between bins of centres
// instead of every place: sorting three times per node is too slow for
// large nodes, and there the binned choice is about as good.
constexpr unsigned binnedAbove = 64;
constexpr int binCount = 16;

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

struct extent {
    double lo[3];
    double hi[3];
};

constexpr extent emptyExtent{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};

void grow(extent& e, sphere const& s) {
    double const r = std::fabs(static_cast<double>(s.radius));
    for (int a = 0; a < 3; ++a) {
        e.lo[a] = std::min(e.lo[a], axisOf(s.center, a) - r);
        e.hi[a] = std::max(e.hi[a], axisOf(s.center, a) + r);
    }
}

extent merged(extent const& a, extent const& b) {
    extent m{};
    for (int k = 0; k < 3; ++k) {
        m.lo[k] = std::min(a.lo[k], b.lo[k]);
        m.hi[k] = std::max(a.hi[k], b.hi[k]);
    }
    return m;
}

double area(extent const& e) {
    double const x = e.hi[0] - e.lo[0];
    double const y = e.hi[1] - e.lo[1];
    double const z = e.hi[2] - e.lo[2];
    return x * y + y * z + z * x;
}

struct builder {
    std::vector<sphere> const& spheres;
    std::vector<unsigned>& ids;  // scene indices, reordered into leaves
    std::vector<binaryNode> nodes;
    std::vector<double> rightAreas;
};

void buildNode(builder& b, unsigned at, unsigned first, unsigned count, int depth);

void split(builder& b, unsigned at, unsigned first, unsigned count, unsigned left, int depth) {
    auto const children = static_cast<unsigned>(b.nodes.size());
    b.nodes.push_back({});
    b.nodes.push_back({});
    b.nodes[at].first = children;
    b.nodes[at].count = 0;
    buildNode(b, children, first, left, depth + 1);
    buildNode(b, children + 1, first + left, count - left, depth + 1);
}

void sortAlong(builder& b, unsigned* ids, unsigned count, int axis) {
    std::sort(ids, ids + count, [&](unsigned x, unsigned y) {
        return axisOf(b.spheres[x].center, axis) < axisOf(b.spheres[y].center, axis);
    });
}

// The box of the spheres' centres.
extent centresOf(builder const& b, unsigned const* ids, unsigned count) {
    extent centres = emptyExtent;
    for (unsigned k = 0; k < count; ++k) {
        for (int a = 0; a < 3; ++a) {
            centres.lo[a] = std::min(centres.lo[a], axisOf(b.spheres[ids[k]].center, a));
            centres.hi[a] = std::max(centres.hi[a], axisOf(b.spheres[ids[k]].center, a));
        }
    }
    return centres;
}

// Halves the node at the median of its centres' widest axis.
void medianSplit(builder& b, unsigned at, unsigned first, unsigned count, int depth) {
    unsigned* ids = b.ids.data() + first;
    extent const centres = centresOf(b, ids, count);
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
        if (centres.hi[a] - centres.lo[a] > centres.hi[axis] - centres.lo[axis]) {
            axis = a;
        }
    }
    std::nth_element(ids, ids + count / 2, ids + count, [&](unsigned x, unsigned y) {
        return axisOf(b.spheres[x].center, axis) < axisOf(b.spheres[y].center, axis);
    });
    split(b, at, first, count, count / 2, depth);
}

// The surface-area choice among the planes between binCount bins of centres
// on each axis; false when the centres give no plane that splits them.
bool binnedSplit(builder& b, unsigned at, unsigned first, unsigned count, int depth) {
    unsigned* ids = b.ids.data() + first;
    extent const centres = centresOf(b, ids, count);
    double bestCost = HUGE_VAL;
    int bestAxis = -1;
    int bestPlane = 0;
    double bestScale = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        double const width = centres.hi[axis] - centres.lo[axis];
        if (!(width > 0.0)) {
            continue;
        }
        double const scale = binCount / width * (1.0 - 1e-9);
        extent bins[binCount];
        unsigned counts[binCount] = {};
        std::fill(bins, bins + binCount, emptyExtent);
        for (unsigned k = 0; k < count; ++k) {
            sphere const& one = b.spheres[ids[k]];
            int const bin =
                std::min(binCount - 1, static_cast<int>((axisOf(one.center, axis) - centres.lo[axis]) * scale));
            grow(bins[bin], one);
            ++counts[bin];
        }
        double rightAreas[binCount];
        unsigned rightCounts[binCount];
        extent right = emptyExtent;
        unsigned rightCount = 0;
        for (int i = binCount - 1; i > 0; --i) {
            right = merged(right, bins[i]);
            rightCount += counts[i];
            rightAreas[i] = area(right);
            rightCounts[i] = rightCount;
        }
        extent left = emptyExtent;
        unsigned leftCount = 0;
        for (int i = 1; i < binCount; ++i) {
            left = merged(left, bins[i - 1]);
            leftCount += counts[i - 1];
            if (leftCount == 0 || rightCounts[i] == 0) {
                continue;
            }
            double const cost = area(left) * leftCount + rightAreas[i] * rightCounts[i];
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = axis;
                bestPlane = i;
                bestScale = scale;
            }
        }
    }
    if (bestAxis < 0) {
        return false;
    }
    double const lo = centres.lo[bestAxis];
    unsigned* const middle = std::partition(ids, ids + count, [&](unsigned i) {
        return static_cast<int>((axisOf(b.spheres[i].center, bestAxis) - lo) * bestScale) < bestPlane;
    });
    auto const left = static_cast<unsigned>(middle - ids);
    if (left == 0 || left == count) {
        return false;
    }
    split(b, at, first, count, left, depth);
    return true;
}

// Splits by centres along the axis and at the place where the two boxes'
// surface areas times their sphere counts are least: the expected cost of a
// ray through the node. Large nodes split at the median, and deep down (flat
// or collinear spheres give no area to compare) the count is halved, so the
// depth stays within the traversal stack.
void buildNode(builder& b, unsigned at, unsigned first, unsigned count, int depth) {
    unsigned* ids = b.ids.data() + first;
    extent box = emptyExtent;
    double radius = 0.0;
    for (unsigned k = 0; k < count; ++k) {
        grow(box, b.spheres[ids[k]]);
        radius = std::max(radius, std::fabs(static_cast<double>(b.spheres[ids[k]].radius)));
    }
    binaryNode& n = b.nodes[at];
    std::copy(box.lo, box.lo + 3, n.lo);
    std::copy(box.hi, box.hi + 3, n.hi);
    n.radius = radius;
    if (count <= leafSize) {
        n.first = first;
        n.count = count;
        return;
    }
    if (depth >= balancedBelow || (count > binnedAbove && !binnedSplit(b, at, first, count, depth))) {
        medianSplit(b, at, first, count, depth);
        return;
    }
    if (count > binnedAbove) {
        return;
    }
    int bestAxis = 0;
    unsigned bestSplit = count / 2;
    double bestCost = HUGE_VAL;
    for (int axis = 0; axis < 3; ++axis) {
        sortAlong(b, ids, count, axis);
        extent right = emptyExtent;
        for (unsigned k = count; k-- > 1;) {
            grow(right, b.spheres[ids[k]]);
            b.rightAreas[k] = area(right);
        }
        extent left = emptyExtent;
        for (unsigned k = 1; k < count; ++k) {
            grow(left, b.spheres[ids[k - 1]]);
            double const cost = area(left) * k + b.rightAreas[k] * (count - k);
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = axis;
                bestSplit = k;
            }
        }
    }
    sortAlong(b, ids, count, bestAxis);
    split(b, at, first, count, bestSplit, depth);
}

void setChild(wideNode& w, unsigned k, binaryNode const& n) {
    double halfSum = 0.0;
    for (int a = 0; a < 3; ++a) {
        float const mid = static_cast<float>(0.5 * (n.lo[a] + n.hi[a]));
        double const m = static_cast<double>(mid);
        double const half = std::max(n.hi[a] - m, m - n.lo[a]);
        w.mid[a][k] = mid;
        w.half[a][k] = roundUp(half);
        halfSum += static_cast<double>(w.half[a][k]);
    }
    w.halfSum[k] = roundUp(halfSum);
    w.radius[k] = roundUp(n.radius);
}

// The binary node's descendants, opened widest first until four are found.
unsigned gather(std::vector<binaryNode> const& nodes, unsigned at, unsigned out[4]) {
    unsigned count = 0;
    out[count++] = nodes[at].first;
    out[count++] = nodes[at].first + 1;
    while (count < 4) {
        int widest = -1;
        double widestArea = -1.0;
        for (unsigned k = 0; k < count; ++k) {
            binaryNode const& c = nodes[out[k]];
            if (c.count == 0) {
                extent const e{{c.lo[0], c.lo[1], c.lo[2]}, {c.hi[0], c.hi[1], c.hi[2]}};
                if (area(e) > widestArea) {
                    widestArea = area(e);
                    widest = static_cast<int>(k);
                }
            }
        }
        if (widest < 0) {
            break;
        }
        unsigned const opened = out[widest];
        out[widest] = nodes[opened].first;
        out[count++] = nodes[opened].first + 1;
    }
    return count;
}

void collapse(std::vector<binaryNode> const& nodes, unsigned at, unsigned into, std::vector<wideNode>& wide) {
    unsigned kids[4];
    unsigned const count = gather(nodes, at, kids);
    wideNode w{};
    w.used = count;
    for (unsigned k = 0; k < count; ++k) {
        binaryNode const& c = nodes[kids[k]];
        setChild(w, k, c);
        if (c.count > 0) {
            w.child[k] = c.first;
            w.count[k] = c.count;
        } else {
            w.child[k] = static_cast<std::uint32_t>(wide.size());
            wide.push_back({});
        }
    }
    for (unsigned k = 0; k < count; ++k) {
        if (nodes[kids[k]].count == 0) {
            collapse(nodes, kids[k], w.child[k], wide);
        }
    }
    wide[into] = w;
}

}  // namespace

sphereTree buildTree(scene const& s) {
    sphereTree tree;
    std::vector<unsigned> bounded;
    for (unsigned i : distinctSpheres(s.spheres)) {
        (boundable(s.spheres[i]) ? bounded : tree.always).push_back(i);
    }
    if (bounded.empty()) {
        return tree;
    }
    auto const count = static_cast<unsigned>(bounded.size());
    builder b{s.spheres, bounded, {}, std::vector<double>(count)};
    b.nodes.reserve(2 * count / leafSize + 2);
    b.nodes.push_back({});
    buildNode(b, 0, 0, count, 0);
    if (b.nodes[0].count > 0) {
        // A root that is a leaf: one node with that leaf as its only child.
        wideNode w{};
        w.used = 1;
        setChild(w, 0, b.nodes[0]);
        w.child[0] = 0;
        w.count[0] = b.nodes[0].count;
        tree.nodes.push_back(w);
    } else {
        tree.nodes.push_back({});
        collapse(b.nodes, 0, 0, tree.nodes);
        tree.nodes.shrink_to_fit();
    }
    double lo[3];
    double hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = b.nodes[0].lo[a];
        hi[a] = b.nodes[0].hi[a];
    }
    // The binary tree is done with: its room goes to the copies below.
    b.nodes = {};
    b.rightAreas = {};
    tree.leafIds = bounded;
    tree.leafSpheres.reserve(count);
    for (unsigned i : bounded) {
        tree.leafSpheres.push_back(s.spheres[i]);
        tree.largestRadius = std::max(tree.largestRadius, std::fabs(s.spheres[i].radius));
    }
    std::copy(lo, lo + 3, tree.lo);
    std::copy(hi, hi + 3, tree.hi);
    return tree;
}

namespace {

// The query for the ray's points from low up to high, padded by the bounds
// of hitSphere (pad); false for rays the bounds do not cover.
bool rayQuery(sphereTree const& tree, ray const& r, float low, float high, rayPad& pad, boxQuery& q) {
    if (!boundableRay(r, pad)) {
        return false;
    }
    float const start[3] = {r.start.x, r.start.y, r.start.z};
    float const dir[3] = {r.dir.x, r.dir.y, r.dir.z};
    double const reach = reachLimit(pad, static_cast<double>(high), static_cast<double>(tree.largestRadius));
    prepareQuery(start, dir, low, pad, reach, farOf(start, tree.lo, tree.hi), static_cast<double>(tree.largestRadius),
                 q);
    return true;
}

}  // namespace

int nearestHit(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low) {
    boxQuery q;
    rayPad pad;
    if (!rayQuery(tree, r, low, t, pad, q)) {
        for (unsigned i = 0; i < s.spheres.size(); ++i) {
            consider(s.spheres[i], i, r, t, nearest);
        }
        return nearest;
    }
    for (unsigned i : tree.always) {
        consider(s.spheres[i], i, r, t, nearest);
    }
    if (tree.nodes.empty()) {
        return nearest;
    }
    // Nearest boxes first; a box entered beyond the best root so far cannot
    // hold a nearer one, but one entered exactly there can hold a tie.
    struct pending {
        std::uint32_t node;
        float entry;
    };
    pending stack[treeStackDepth];
    int depth = 0;
    stack[depth++] = {0, 0.0f};
    float reachAt = t;
    while (depth > 0) {
        pending const top = stack[--depth];
        if (top.entry > t) {
            continue;
        }
        wideNode const& n = tree.nodes[top.node];
        float entry[4];
        unsigned const hits = meets(n, q, t, entry);
        // Children nearest first: leaves are tested at once, nodes wait on
        // the stack, the farthest pushed first so the nearest is taken next.
        unsigned order[4];
        int count = 0;
        for (unsigned k = 0; k < 4; ++k) {
            if ((hits >> k & 1u) == 0) {
                continue;
            }
            int at = count++;
            while (at > 0 && entry[order[at - 1]] > entry[k]) {
                order[at] = order[at - 1];
                --at;
            }
            order[at] = k;
        }
        int nodes = 0;
        unsigned waiting[4];
        for (int j = 0; j < count; ++j) {
            unsigned const k = order[j];
            if (n.count[k] == 0) {
                waiting[nodes++] = k;
                continue;
            }
            if (entry[k] > t) {
                continue;
            }
            for (std::uint32_t p = n.child[k]; p < n.child[k] + n.count[k]; ++p) {
                consider(tree.leafSpheres[p], tree.leafIds[p], r, t, nearest);
            }
            if (t < reachAt) {
                // Only spheres with a root below t matter now.
                reachAt = t;
                q.reach = roundUp(reachLimit(pad, static_cast<double>(t), static_cast<double>(tree.largestRadius)));
            }
        }
        while (nodes > 0) {
            unsigned const k = waiting[--nodes];
            stack[depth++] = {n.child[k], entry[k]};
        }
    }
    return nearest;
}

bool anyHit(sphereTree const& tree, scene const& s, ray const& r, float distance) {
    boxQuery q;
    rayPad pad;
    if (!rayQuery(tree, r, selfHitMargin, distance, pad, q)) {
        return scanShadow(s, r, distance);
    }
    for (unsigned i : tree.always) {
        float limit = distance;
        if (hitSphere(r, s.spheres[i], limit)) {
            return true;
        }
    }
    return walkAny(tree, q, distance, [&](std::uint32_t p) {
        float limit = distance;
        return hitSphere(r, tree.leafSpheres[p], limit);
    });
}
