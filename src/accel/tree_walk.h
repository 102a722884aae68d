#pragma once

#include <cstdint>
#include <vector>

#include "accel/box_query.h"
#include "accel/lanes.h"
#include "accel/lanes_pair.h"
#include "accel/node_test.h"
#include "accel/node_test_avx2.h"
#include "accel/sphere_tree.h"

// The one walk of the sphere tree: every leaf whose box the query meets
// within [q.low, high]. The nearest hit, the shadow test and the collection
// of a sphere list are all this walk with their own leaf visit, and it is
// written once for a tree of either width.

template <kernel kind>
constexpr unsigned widthOf = kind == kernel::four ? 4 : 8;

template <kernel kind>
inline std::vector<wideNode<widthOf<kind>>> const& nodesOf(sphereTree const& tree) {
    if constexpr (kind == kernel::four) {
        return tree.nodes4;
    } else {
        return tree.nodes8;
    }
}

// The node's box test in the lanes of its kind.
template <kernel kind>
inline unsigned meetsIn(wideNode<widthOf<kind>> const& n, boxQuery const& q, float high, float* entry) {
    if constexpr (kind == kernel::four) {
        return meets<lanes4>(n, q, high, entry);
    } else if constexpr (kind == kernel::eight) {
        return meets<lanesPair>(n, q, high, entry);
    } else {
        return meetsAvx2(n, q, high, entry);
    }
}

// Orders the children set in hits by entry, nearest first, ties by index;
// gives their number. The unroll pragmas here and in walkNodes: once this
// is inlined into a walk, GCC leaves both loops rolled, which costs a dense
// scene about 4% of its instructions.
template <unsigned width>
inline int byEntry(unsigned hits, float const* entry, unsigned* order) {
    int count = 0;
#pragma GCC unroll 8
    for (unsigned k = 0; k < width; ++k) {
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
    return count;
}

// The children set in hits, by index.
template <unsigned width>
inline int byIndex(unsigned hits, unsigned* order) {
    int count = 0;
    for (unsigned k = 0; k < width; ++k) {
        if ((hits >> k & 1u) != 0) {
            order[count++] = k;
        }
    }
    return count;
}

// walkLeaves (below) on a tree of one kind.
template <kernel kind, bool nearestFirst, typename Visit>
bool walkNodes(sphereTree const& tree, boxQuery const& q, float const& high, Visit const& visit) {
    constexpr unsigned width = widthOf<kind>;
    auto const& nodes = nodesOf<kind>(tree);
    struct pending {
        std::uint32_t node;
        float entry;
    };
    pending stack[stackDepth<width>];
    int depth = 0;
    stack[depth++] = {0, 0.0f};
    while (depth > 0) {
        pending const top = stack[--depth];
        if (top.entry > high) {
            continue;
        }
        wideNode<width> const& n = nodes[top.node];
        float entry[width];
        unsigned const hits = meetsIn<kind>(n, q, high, entry);
        unsigned order[width];
        int const count = nearestFirst ? byEntry<width>(hits, entry, order) : byIndex<width>(hits, order);
        unsigned waiting[width];
        int nodeCount = 0;
#pragma GCC unroll 8
        for (int j = 0; j < count; ++j) {
            unsigned const k = order[j];
            if (n.count[k] == 0) {
                waiting[nodeCount++] = k;
            } else if (entry[k] <= high && visit(n.child[k], n.count[k])) {
                return true;
            }
        }
        // The nearest node goes on the stack last, to be taken next.
        for (int j = 0; j < nodeCount; ++j) {
            unsigned const k = waiting[nearestFirst ? nodeCount - 1 - j : j];
            stack[depth++] = {n.child[k], entry[k]};
        }
    }
    return false;
}

// Calls visit(first, count) for each leaf met, the leaf holding positions
// first to first + count - 1 of tree.leafSpheres, until it returns true;
// true when one did. visit may lower high and q.reach as it learns: a box
// entered beyond high is then skipped. With nearestFirst the children of a
// node are taken nearest entry first (leaves at once, nodes from the stack),
// so that a nearest hit lowers high early.
template <bool nearestFirst, typename Visit>
bool walkLeaves(sphereTree const& tree, boxQuery const& q, float const& high, Visit const& visit) {
    switch (tree.kind) {
        case kernel::four:
            return !tree.nodes4.empty() && walkNodes<kernel::four, nearestFirst>(tree, q, high, visit);
        case kernel::eight:
            return !tree.nodes8.empty() && walkNodes<kernel::eight, nearestFirst>(tree, q, high, visit);
        case kernel::eightAvx2:
            return !tree.nodes8.empty() && walkNodes<kernel::eightAvx2, nearestFirst>(tree, q, high, visit);
    }
    return false;
}

// test(sphere, index) on the spheres of one leaf, until it returns true.
template <typename Test>
bool testLeaf(sphereTree const& tree, std::uint32_t first, std::uint32_t count, Test const& test) {
    for (std::uint32_t p = first; p < first + count; ++p) {
        if (test(tree.leafSpheres[p], tree.leafIds[p])) {
            return true;
        }
    }
    return false;
}
