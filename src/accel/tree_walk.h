#pragma once

#include <cstdint>

#include "accel/box_test.h"
#include "accel/sphere_tree.h"
#include "render/query_count.h"

// The one walk of the sphere tree: every leaf whose box the query meets
// within [q.low, high]. The nearest hit, the shadow test and the collection
// of a sphere list are all this walk with their own leaf visit.

// Orders the children set in hits by entry, nearest first, ties by index;
// gives their number. The unroll pragmas here and in walkLeaves: once this
// is inlined into a walk, GCC leaves both loops rolled, which costs a dense
// scene about 4% of its instructions.
inline int byEntry(unsigned hits, float const entry[4], unsigned order[4]) {
    int count = 0;
#pragma GCC unroll 4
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
    return count;
}

// The children set in hits, by index.
inline int byIndex(unsigned hits, unsigned order[4]) {
    int count = 0;
    for (unsigned k = 0; k < 4; ++k) {
        if ((hits >> k & 1u) != 0) {
            order[count++] = k;
        }
    }
    return count;
}

// Calls visit(first, count) for each leaf met, the leaf holding positions
// first to first + count - 1 of tree.leafSpheres, until it returns true;
// true when one did. visit may lower high and q.reach as it learns: a box
// entered beyond high is then skipped. With nearestFirst the children of a
// node are taken nearest entry first (leaves at once, nodes from the stack),
// so that a nearest hit lowers high early.
template <bool nearestFirst, typename Visit>
bool walkLeaves(sphereTree const& tree, boxQuery const& q, float const& high, Visit const& visit) {
    if (tree.nodes.empty()) {
        return false;
    }
    struct pending {
        std::uint32_t node;
        float entry;
    };
    pending stack[treeStackDepth];
    int depth = 0;
    stack[depth++] = {0, 0.0f};
    while (depth > 0) {
        pending const top = stack[--depth];
        if (top.entry > high) {
            continue;
        }
        wideNode const& n = tree.nodes[top.node];
        countWork(work::nodeVisit);
        float entry[4];
        unsigned const hits = meets(n, q, high, entry);
        unsigned order[4];
        int const count = nearestFirst ? byEntry(hits, entry, order) : byIndex(hits, order);
        unsigned waiting[4];
        int nodes = 0;
#pragma GCC unroll 4
        for (int j = 0; j < count; ++j) {
            unsigned const k = order[j];
            if (n.count[k] == 0) {
                waiting[nodes++] = k;
            } else if (entry[k] <= high && visit(n.child[k], n.count[k])) {
                return true;
            }
        }
        // The nearest node goes on the stack last, to be taken next.
        for (int j = 0; j < nodes; ++j) {
            unsigned const k = waiting[nearestFirst ? nodes - 1 - j : j];
            stack[depth++] = {n.child[k], entry[k]};
        }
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
