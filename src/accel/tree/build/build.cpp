#include "accel/tree/build/build.h"

#include <algorithm>
#include <cmath>

#include "accel/bounds.h"
#include "accel/huge_pages.h"
#include "accel/tree/build/distinct_spheres.h"
#include "accel/tree/build/split.h"
#include "accel/tree/extent.h"
#include "accel/tree/ray_query.h"

// The tree is built as a binary tree in double, each cut the cheapest by
// surface area, then gathered into nodes of four or eight boxes in float,
// each rounded outward so that it holds its spheres.

namespace {

// A node of the binary tree.
struct binaryNode {
    extent box;
    double radius;   // the largest |radius| below
    unsigned first;  // a leaf's first position, or the first of two children
    unsigned count;  // a leaf's number of spheres; 0 for a node
};

// Past this depth nodes split in half, so that the depth stays within the
// traversal stack (node.h).
constexpr int balancedBelow = medianBelow;

// The spheres being built into leaves (the tree's own copies and their scene
// indices, reordered together) and the binary nodes made so far.
struct builder {
    std::vector<sphere>& spheres;
    std::vector<unsigned>& ids;
    std::vector<binaryNode> nodes;
};

// A leaf of the spheres first to first + count - 1, with the box of their
// boxes in double; setChild rounds it outward to floats.
void makeLeaf(builder& b, unsigned at, unsigned first, unsigned count) {
    binaryNode& n = b.nodes[at];
    n.box = emptyExtent;
    n.radius = 0.0;
    for (unsigned k = first; k < first + count; ++k) {
        grow(n.box, b.spheres[k]);
        n.radius = std::max(n.radius, std::fabs(static_cast<double>(b.spheres[k].radius)));
    }
    n.first = first;
    n.count = count;
}

// The node of the spheres first to first + count - 1, whose centres lie in
// centres: a leaf, or split in two where the surface-area cut is cheapest.
// Deep down the count is halved, so the depth stays within the traversal
// stack. A node's box is its children's, merged.
void buildNode(builder& b, unsigned at, unsigned first, unsigned count, int depth, centreBox const& centres) {
    if (count <= leafSize) {
        makeLeaf(b, at, first, count);
        return;
    }
    sphereRange const range{b.spheres.data() + first, b.ids.data() + first, count};
    centreBox left{};
    centreBox right{};
    unsigned const near =
        depth >= balancedBelow ? splitAtMedian(range, centres, left, right) : splitByArea(range, centres, left, right);
    auto const children = static_cast<unsigned>(b.nodes.size());
    b.nodes.push_back({});
    b.nodes.push_back({});
    buildNode(b, children, first, near, depth + 1, left);
    buildNode(b, children + 1, first + near, count - near, depth + 1, right);
    binaryNode& n = b.nodes[at];
    n.box = merged(b.nodes[children].box, b.nodes[children + 1].box);
    n.radius = std::max(b.nodes[children].radius, b.nodes[children + 1].radius);
    n.first = children;
    n.count = 0;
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
    w.present |= 1u << k;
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

// The number of wide nodes collapse makes of the binary node at and its
// descendants.
template <unsigned width>
std::size_t wideCount(std::vector<binaryNode> const& nodes, unsigned at) {
    unsigned kids[width];
    unsigned const count = gather<width>(nodes, at, kids);
    std::size_t total = 1;
    for (unsigned k = 0; k < count; ++k) {
        if (nodes[kids[k]].count == 0) {
            total += wideCount<width>(nodes, kids[k]);
        }
    }
    return total;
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
    // Counted first, so that the nodes are made in place, never moved or
    // copied to a smaller array.
    reserveOnHugePages(wide, wideCount<width>(nodes, 0));
    collapse(nodes, 0, 0, wide);
    return wide;
}

}  // namespace

sphereTree buildTree(scene const& s, unsigned width) {
    sphereTree tree;
    tree.width = width;
    std::vector<unsigned> const distinct = distinctSpheres(s.spheres);
    reserveOnHugePages(tree.leafSpheres, distinct.size());
    reserveOnHugePages(tree.leafIds, distinct.size());
    for (unsigned i : distinct) {
        if (boundable(s.spheres[i])) {
            tree.leafSpheres.push_back(s.spheres[i]);
            tree.leafIds.push_back(i);
        } else {
            tree.unbounded.push_back(i);
        }
    }
    if (tree.leafSpheres.empty()) {
        return tree;
    }
    auto const count = static_cast<unsigned>(tree.leafSpheres.size());
    builder b{tree.leafSpheres, tree.leafIds, {}};
    // Leaves hold three spheres on average (4132 leaves for 12500 crowded
    // spheres, 332335 for a million), so a binary tree of 2/3 count nodes:
    // room for 3/4 count is reserved so that the nodes are not moved, and
    // not more, since a scene short of address space must still have room.
    reserveOnHugePages(b.nodes, 3 * std::size_t{count} / 4 + 2);
    b.nodes.push_back({});
    buildNode(b, 0, 0, count, 0, centresOf(tree.leafSpheres.data(), count));
    if (width == 4) {
        tree.nodes4 = wideTree<4>(b.nodes);
    } else {
        tree.nodes8 = wideTree<8>(b.nodes);
    }
    tree.bounds = b.nodes[0].box;
    // The largest |radius|, a float itself.
    tree.largestRadius = static_cast<float>(b.nodes[0].radius);
    setFarPads(tree);
    return tree;
}
