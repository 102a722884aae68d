#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "accel/box_query.h"
#include "accel/lanes.h"
#include "accel/lanes_pair.h"
#include "accel/node_test.h"
#include "accel/sphere_tree.h"
#include "accel/tree_avx2.h"
#include "render/query_count.h"

// The one walk of the sphere tree: every leaf whose box the query meets
// within [q.low, high]. The nearest hit, the shadow test and the collection
// of a sphere list are all this walk with their own leaf visit, and it is
// written once for a tree of either width. Every template here takes the
// lanes L of the box test (lanes4, lanesPair, avx2Calls, or lanesAvx2 in the
// AVX2 unit alone), so that the AVX2 unit's instances are its own.

template <typename L>
inline std::vector<wideNode<L::width>> const& nodesOf(sphereTree const& tree) {
    if constexpr (L::width == 4) {
        return tree.nodes4;
    } else {
        return tree.nodes8;
    }
}

// The node's box test in lanes L.
template <typename L>
inline unsigned meetsIn(wideNode<L::width> const& n, boxQuery const& q, float high, float* entry) {
    if constexpr (std::is_same_v<L, avx2Calls>) {
        return meetsAvx2(n, q, high, entry);
    } else {
        return meets<L>(n, q, high, entry);
    }
}

// Orders the children set in hits by entry, nearest first, ties by index;
// gives their number. In lanes, each child's place is the count of children
// ahead of it, found with two comparisons of every entry and no branch: the
// insertion sort's comparisons are mispredicted often enough to cost a
// crowd about a tenth of its time. The walk that calls the AVX2 box test
// from code built for any CPU has no lanes of its own and sorts. The unroll
// pragmas here and in walkNodes: once this is inlined into a walk, GCC
// leaves both loops rolled, which costs a dense scene about 4% of its
// instructions.
template <typename L>
inline int byEntry(unsigned hits, float const* entry, unsigned* order) {
    if constexpr (std::is_same_v<L, avx2Calls>) {
        int count = 0;
#pragma GCC unroll 8
        for (unsigned k = 0; k < L::width; ++k) {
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
    } else {
        L const kind{};
        L const all = load(kind, entry);
        for (unsigned left = hits; left != 0; left &= left - 1) {
            auto const k = static_cast<unsigned>(__builtin_ctz(left));
            L const mine = splat(kind, entry[k]);
            unsigned const ahead = bits(all < mine) | (bits(all == mine) & ((1u << k) - 1u));
            order[__builtin_popcount(ahead & hits)] = k;
        }
        return __builtin_popcount(hits);
    }
}

// The children set in hits, by index.
template <typename L>
inline int byIndex(unsigned hits, unsigned* order) {
    int count = 0;
    for (unsigned k = 0; k < L::width; ++k) {
        if ((hits >> k & 1u) != 0) {
            order[count++] = k;
        }
    }
    return count;
}

// A node waiting on the walk's stack, and where the query enters its box.
struct pendingNode {
    std::uint32_t node;
    float entry;
};

// Calls visit(first, count) for each leaf met, the leaf holding positions
// first to first + count - 1 of tree.leafSpheres, until it returns true;
// true when one did. visit may lower high and q.reach as it learns: a box
// entered beyond high is then skipped. With nearestFirst the children of a
// node are taken nearest entry first (leaves at once, nodes from the stack),
// so that a nearest hit lowers high early. The tree's nodes are those of
// width L::width, and not empty. The stack is an array of stackDepth
// entries, or for a test a type of its own indexed the same way, to watch
// how deep the walk goes.
template <typename L, bool nearestFirst, typename Stack = pendingNode[stackDepth<L::width>], typename Visit>
bool walkNodes(sphereTree const& tree, boxQuery const& q, float const& high, Visit const& visit) {
    constexpr unsigned width = L::width;
    auto const& nodes = nodesOf<L>(tree);
    Stack stack;
    int depth = 0;
    stack[depth++] = {0, 0.0f};
    while (depth > 0) {
        pendingNode const top = stack[--depth];
        if (top.entry > high) {
            continue;
        }
        wideNode<width> const& n = nodes[top.node];
        countWork(work::nodeVisit);
        float entry[width];
        unsigned const hits = meetsIn<L>(n, q, high, entry);
        unsigned order[width] = {};
        int const count = nearestFirst ? byEntry<L>(hits, entry, order) : byIndex<L>(hits, order);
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

// walkNodes on the tree's own kind; false for a tree without nodes.
template <bool nearestFirst, typename Visit>
bool walkLeaves(sphereTree const& tree, boxQuery const& q, float const& high, Visit const& visit) {
    switch (tree.kind) {
        case kernel::four:
            return !tree.nodes4.empty() && walkNodes<lanes4, nearestFirst>(tree, q, high, visit);
        case kernel::eight:
            return !tree.nodes8.empty() && walkNodes<lanesPair, nearestFirst>(tree, q, high, visit);
        case kernel::eightAvx2:
            return !tree.nodes8.empty() && walkNodes<avx2Calls, nearestFirst>(tree, q, high, visit);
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

// The same on the spheres at the given positions of the leaf order.
template <typename Test>
bool testPositions(sphereTree const& tree, unsigned const* positions, std::size_t count, Test const& test) {
    for (std::size_t k = 0; k < count; ++k) {
        unsigned const p = positions[k];
        if (test(tree.leafSpheres[p], tree.leafIds[p])) {
            return true;
        }
    }
    return false;
}
