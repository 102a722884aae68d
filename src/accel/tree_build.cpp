#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "accel/bounds.h"
#include "accel/extent.h"
#include "accel/sphere_tree.h"

namespace {

// The build works on a binary tree in double, then gathers each node's
// descendants into one node of four or eight.
struct binaryNode {
    extent box;
    double radius;   // the largest |radius| below
    unsigned first;  // a leaf's first position, or the first of two children
    unsigned count;  // a leaf's number of spheres; 0 for a node
};

// Past this depth nodes split in half, so that the depth stays within the
// traversal stack (wide_node.h).
constexpr int balancedBelow = medianBelow;
// Above this many spheres a node compares the planes between bins of centres
// instead of every place: sorting three times per node is too slow for
// large nodes, and there the binned choice is about as good.
constexpr unsigned binnedAbove = 64;
constexpr int binCount = 16;
// Keeps the farthest centre inside the last bin.
constexpr double binInside = 1.0 - 1e-9;

std::array<std::uint32_t, 4> bitsOf(sphere const& one) {
    std::array<float, 4> const fields{one.center.x, one.center.y, one.center.z, one.radius};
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

struct builder {
    std::vector<sphere> const& spheres;
    std::vector<unsigned>& ids;  // scene indices, reordered into leaves
    std::vector<binaryNode> nodes;
};

// Compares two spheres by their centres along one axis.
struct alongAxis {
    std::vector<sphere> const& spheres;
    int axis;
    bool operator()(unsigned x, unsigned y) const {
        return axisOf(spheres[x].center, axis) < axisOf(spheres[y].center, axis);
    }
};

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

int widestAxis(extent const& e) {
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
        if (e.hi[a] - e.lo[a] > e.hi[axis] - e.lo[axis]) {
            axis = a;
        }
    }
    return axis;
}

// Halves the spheres at the median of their centres' widest axis.
unsigned medianCut(builder& b, unsigned* ids, unsigned count) {
    alongAxis const less{b.spheres, widestAxis(centresOf(b, ids, count))};
    std::nth_element(ids, ids + count / 2, ids + count, less);
    return count / 2;
}

// A plane between groups of spheres lying in order along an axis: the
// number of groups before it and its cost.
struct cut {
    unsigned groups = 0;
    double cost = HUGE_VAL;
};

// The surface-area sweep: the plane between groups (boxes with their sphere
// counts) where the two sides' areas times their counts are least, the
// expected cost of a ray through the node; no plane leaves a side empty.
cut cheapestCut(extent const* boxes, unsigned const* counts, unsigned groups) {
    double rightAreas[binnedAbove];
    unsigned rightCounts[binnedAbove];
    extent right = emptyExtent;
    unsigned rightCount = 0;
    for (unsigned i = groups - 1; i > 0; --i) {
        right = merged(right, boxes[i]);
        rightCount += counts[i];
        rightAreas[i] = area(right);
        rightCounts[i] = rightCount;
    }
    cut best;
    extent left = emptyExtent;
    unsigned leftCount = 0;
    for (unsigned i = 1; i < groups; ++i) {
        left = merged(left, boxes[i - 1]);
        leftCount += counts[i - 1];
        if (leftCount == 0 || rightCounts[i] == 0) {
            continue;
        }
        double const cost = area(left) * leftCount + rightAreas[i] * rightCounts[i];
        if (cost < best.cost) {
            best = {i, cost};
        }
    }
    return best;
}

// The cheapest place between the centres in order on any axis, with every
// sphere a group of its own; for nodes of at most binnedAbove spheres.
unsigned exactCut(builder& b, unsigned* ids, unsigned count) {
    extent boxes[binnedAbove];
    unsigned ones[binnedAbove];
    std::fill(ones, ones + count, 1u);
    int bestAxis = 0;
    cut best;
    best.groups = count / 2;
    for (int axis = 0; axis < 3; ++axis) {
        std::sort(ids, ids + count, alongAxis{b.spheres, axis});
        for (unsigned k = 0; k < count; ++k) {
            boxes[k] = emptyExtent;
            grow(boxes[k], b.spheres[ids[k]]);
        }
        cut const c = cheapestCut(boxes, ones, count);
        if (c.cost < best.cost) {
            best = c;
            bestAxis = axis;
        }
    }
    std::sort(ids, ids + count, alongAxis{b.spheres, bestAxis});
    return best.groups;
}

// The cheapest plane between binCount bins of centres on any axis, the
// spheres partitioned by it; 0 when the centres give no plane that splits them.
unsigned binnedCut(builder& b, unsigned* ids, unsigned count) {
    extent const centres = centresOf(b, ids, count);
    double scales[3];
    for (int axis = 0; axis < 3; ++axis) {
        double const width = centres.hi[axis] - centres.lo[axis];
        scales[axis] = width > 0.0 ? binCount / width * binInside : 0.0;
    }
    // One pass over the spheres fills the bins of all three axes: each sphere
    // is read from memory once.
    extent bins[3][binCount];
    unsigned counts[3][binCount] = {};
    for (auto& axisBins : bins) {
        std::fill(axisBins, axisBins + binCount, emptyExtent);
    }
    for (unsigned k = 0; k < count; ++k) {
        sphere const& one = b.spheres[ids[k]];
        for (int axis = 0; axis < 3; ++axis) {
            if (scales[axis] > 0.0) {
                int const bin = std::min(
                    binCount - 1, static_cast<int>((axisOf(one.center, axis) - centres.lo[axis]) * scales[axis]));
                grow(bins[axis][bin], one);
                ++counts[axis][bin];
            }
        }
    }
    cut best;
    int bestAxis = -1;
    double bestScale = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        if (!(scales[axis] > 0.0)) {
            continue;
        }
        cut const c = cheapestCut(bins[axis], counts[axis], binCount);
        if (c.cost < best.cost) {
            best = c;
            bestAxis = axis;
            bestScale = scales[axis];
        }
    }
    if (bestAxis < 0) {
        return 0;
    }
    double const lo = centres.lo[bestAxis];
    unsigned* const middle = std::partition(ids, ids + count, [&](unsigned i) {
        return static_cast<int>((axisOf(b.spheres[i].center, bestAxis) - lo) * bestScale) <
               static_cast<int>(best.groups);
    });
    auto const left = static_cast<unsigned>(middle - ids);
    return left == count ? 0 : left;
}

void buildNode(builder& b, unsigned at, unsigned first, unsigned count, int depth);

// Splits by centres where the surface-area sweep finds it cheapest (among
// bins for large nodes). Deep down, or where no plane splits the centres
// (flat or collinear spheres give no area to compare), the count is halved,
// so the depth stays within the traversal stack.
void split(builder& b, unsigned at, unsigned first, unsigned count, int depth) {
    unsigned* ids = b.ids.data() + first;
    unsigned left = 0;
    if (depth >= balancedBelow) {
        left = medianCut(b, ids, count);
    } else if (count > binnedAbove) {
        left = binnedCut(b, ids, count);
    } else {
        left = exactCut(b, ids, count);
    }
    if (left == 0) {
        left = medianCut(b, ids, count);
    }
    auto const children = static_cast<unsigned>(b.nodes.size());
    b.nodes.push_back({});
    b.nodes.push_back({});
    b.nodes[at].first = children;
    b.nodes[at].count = 0;
    buildNode(b, children, first, left, depth + 1);
    buildNode(b, children + 1, first + left, count - left, depth + 1);
}

// The node of the spheres first to first + count - 1 of b.ids: a leaf, or
// split in two.
void buildNode(builder& b, unsigned at, unsigned first, unsigned count, int depth) {
    extent box = emptyExtent;
    double radius = 0.0;
    for (unsigned k = first; k < first + count; ++k) {
        grow(box, b.spheres[b.ids[k]]);
        radius = std::max(radius, std::fabs(static_cast<double>(b.spheres[b.ids[k]].radius)));
    }
    binaryNode& n = b.nodes[at];
    n.box = box;
    n.radius = radius;
    if (count <= leafSize) {
        n.first = first;
        n.count = count;
        return;
    }
    split(b, at, first, count, depth);
}

// Child k of w: the float box that holds the binary node's, and what it
// points to.
template <unsigned width>
void setChild(wideNode<width>& w, unsigned k, binaryNode const& n, std::uint32_t node) {
    double halfSum = 0.0;
    for (int a = 0; a < 3; ++a) {
        float const mid = static_cast<float>(0.5 * (n.box.lo[a] + n.box.hi[a]));
        double const m = static_cast<double>(mid);
        double const half = std::max(n.box.hi[a] - m, m - n.box.lo[a]);
        w.mid[a][k] = mid;
        w.half[a][k] = roundUp(half);
        halfSum += static_cast<double>(w.half[a][k]);
    }
    w.halfSum[k] = roundUp(halfSum);
    w.radius[k] = roundUp(n.radius);
    w.child[k] = n.count > 0 ? n.first : node;
    w.count[k] = n.count;
}

// The binary node's descendants, opened widest first until width are found.
template <unsigned width>
unsigned gather(std::vector<binaryNode> const& nodes, unsigned at, unsigned out[width]) {
    unsigned count = 0;
    out[count++] = nodes[at].first;
    out[count++] = nodes[at].first + 1;
    while (count < width) {
        int widest = -1;
        double widestArea = -1.0;
        for (unsigned k = 0; k < count; ++k) {
            binaryNode const& c = nodes[out[k]];
            if (c.count == 0 && area(c.box) > widestArea) {
                widestArea = area(c.box);
                widest = static_cast<int>(k);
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

// The wide node into, from the binary node at and its descendants. Each
// child node is laid out right after the subtree of the one before it
// (depth first), so a walk that goes down reads nearby memory.
template <unsigned width>
void collapse(std::vector<binaryNode> const& nodes, unsigned at, unsigned into, std::vector<wideNode<width>>& wide) {
    unsigned kids[width];
    unsigned const count = gather<width>(nodes, at, kids);
    wideNode<width> w{};
    w.used = count;
    for (unsigned k = 0; k < count; ++k) {
        auto const node = static_cast<std::uint32_t>(wide.size());
        binaryNode const& c = nodes[kids[k]];
        setChild(w, k, c, node);
        if (c.count == 0) {
            wide.push_back({});
            collapse(nodes, kids[k], node, wide);
        }
    }
    wide[into] = w;
}

// The wide tree of the binary one.
template <unsigned width>
std::vector<wideNode<width>> wideTree(std::vector<binaryNode> const& nodes) {
    std::vector<wideNode<width>> wide(1);
    if (nodes[0].count > 0) {
        // A root that is a leaf: one node with that leaf as its only child.
        wide[0].used = 1;
        setChild(wide[0], 0, nodes[0], 0);
        return wide;
    }
    collapse(nodes, 0, 0, wide);
    wide.shrink_to_fit();
    return wide;
}

}  // namespace

sphereTree buildTree(scene const& s, kernel kind) {
    sphereTree tree;
    tree.kind = kind;
    std::vector<unsigned> bounded;
    for (unsigned i : distinctSpheres(s.spheres)) {
        (boundable(s.spheres[i]) ? bounded : tree.unbounded).push_back(i);
    }
    if (bounded.empty()) {
        return tree;
    }
    auto const count = static_cast<unsigned>(bounded.size());
    builder b{s.spheres, bounded, {}};
    b.nodes.reserve(2 * count / leafSize + 2);
    b.nodes.push_back({});
    buildNode(b, 0, 0, count, 0);
    if (kind == kernel::four) {
        tree.nodes4 = wideTree<4>(b.nodes);
    } else {
        tree.nodes8 = wideTree<8>(b.nodes);
    }
    tree.bounds = b.nodes[0].box;
    // The binary tree is done with: its room goes to the copies below.
    b.nodes = {};
    tree.leafIds = bounded;
    tree.leafSpheres.reserve(count);
    for (unsigned i : bounded) {
        tree.leafSpheres.push_back(s.spheres[i]);
        tree.largestRadius = std::max(tree.largestRadius, std::fabs(s.spheres[i].radius));
    }
    return tree;
}
