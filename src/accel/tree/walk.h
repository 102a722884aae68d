#pragma once

#include <cstdint>
#include <vector>

#include "accel/tree/box_query.h"
#include "accel/tree/box_test.h"
#include "accel/tree/leaf_walk.h"
#include "accel/tree/sphere_tree.h"
#include "render/query_count.h"

// The one walk of the sphere tree: every leaf whose box the query meets
// within [q.low, high]. The nearest hit, the shadow test and the collection
// of a sphere list are all this walk with their own leaf visit, written once
// for lanes L of either width; each kernel unit instantiates its own.

// Orders the children set in hits by entry, nearest first, ties by index;
// gives their number. Each child's place is the count of children ahead of
// it, two lane comparisons and no branch (docs/benchmark.md says what the
// branchy sort cost).
template <typename L>
inline int byEntry(unsigned hits, float const* entry, unsigned* order) {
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

// A node waiting on the walk's stack, and where the query enters its box.
struct pendingNode {
    std::uint32_t node;
    float entry;
};

// Calls visit(first, count) for each leaf met, the leaf holding positions
// first to first + count - 1 of tree.leafSpheres, until it returns true;
// true when one did. With nearestFirst the children of a node are taken
// nearest entry first (leaves at once, nodes from the stack), and visit may
// lower high and q.reach as it learns, so that a box entered beyond high is
// then skipped; without it high stays as given. False for a tree without
// nodes. The stack is an array of stackDepth entries, or for a test a type
// of its own indexed the same way, to watch how deep the walk goes.
template <typename L, bool nearestFirst, typename Stack = pendingNode[stackDepth<L::width>], typename Visit>
bool walkNodes(sphereTree const& tree, boxQuery const& q, float const& high, Visit const& visit) {
    constexpr unsigned width = L::width;
    auto const& nodes = nodesOf<L>(tree);
    if (nodes.empty()) {
        return false;
    }
    Stack stack;
    spreadQuery<width> spreadQ;
    spread<L>(q, spreadQ);
    int depth = 0;
    stack[depth++] = {0, 0.0f};
    while (depth > 0) {
        pendingNode const top = stack[--depth];
        // Only a nearest hit lowers high: every box met was entered below it.
        if (nearestFirst && top.entry > high) {
            continue;
        }
        wideNode<width> const& n = nodes[top.node];
        countWork(work::nodeVisit);
        float entry[width];
        unsigned const hits = meets<L>(n, q, spreadQ, high, entry);
        if (!nearestFirst || (hits & (hits - 1u)) == 0) {
            // In index order, nodes pushed as met: the last, taken next, is
            // the one of the highest index. One child met needs no order. A
            // child met was entered below high, which only a leaf of the
            // nearest walk lowers, and that walk comes here with one child.
            for (unsigned left = hits; left != 0; left &= left - 1u) {
                auto const k = static_cast<unsigned>(__builtin_ctz(left));
                if (n.count[k] == 0) {
                    stack[depth++] = {n.child[k], entry[k]};
                } else if (visit(n.child[k], n.count[k])) {
                    return true;
                }
            }
            continue;
        }
        unsigned order[width] = {};
        int const count = byEntry<L>(hits, entry, order);
        unsigned waiting[width];
        int nodeCount = 0;
        for (int j = 0; j < count; ++j) {
            unsigned const k = order[j];
            if (n.count[k] == 0) {
                waiting[nodeCount++] = k;
            } else if (entry[k] <= high && visit(n.child[k], n.count[k])) {
                return true;
            }
        }
        // The nearest node goes on the stack last, to be taken next.
        for (int j = nodeCount - 1; j >= 0; --j) {
            unsigned const k = waiting[j];
            stack[depth++] = {n.child[k], entry[k]};
        }
    }
    return false;
}

// walkNodes in index order through a leafVisit: each kernel set's leafWalk.
template <typename L>
bool walkEveryLeaf(sphereTree const& tree, boxQuery const& q, float high, leafVisit visit) {
    return walkNodes<L, false>(tree, q, high, [&](std::uint32_t first, std::uint32_t count) {
        return visit.call(visit.context, first, count);
    });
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
