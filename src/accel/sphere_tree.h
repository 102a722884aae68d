#pragma once

#include <cstdint>
#include <vector>

#include "accel/bounds.h"
#include "accel/box_test.h"
#include "geometry/intersect.h"
#include "geometry/ray.h"
#include "render/camera.h"
#include "scene/records.h"

// A bounding volume tree over the spheres that have bounds, four children a
// node. It answers the two questions of the plain scans, "nearest" and
// "any", with the same answers: every sphere it leaves out is one that
// hitSphere cannot accept on that ray.
struct sphereTree {
    std::vector<unsigned> always;     // spheres without bounds: tested on every ray
    std::vector<wideNode> nodes;      // nodes[0] is the root; empty when no sphere has bounds
    std::vector<sphere> leafSpheres;  // copies of the bounded spheres, in leaf order
    std::vector<unsigned> leafIds;    // their indices in the scene
    float largestRadius = 0.0f;       // of every bounded sphere
    double lo[3] = {};                // the box of every bounded sphere
    double hi[3] = {};
};

// Spheres a leaf holds at most.
constexpr unsigned leafSize = 4;

// Spheres that repeat an earlier one bit for bit are left out: the earlier
// one gives the same root and wins ties.
sphereTree buildTree(scene const& s);

// Keeps (t, id) when hitSphere accepts a root of b that is nearer than t, or
// as near with a lower index than nearest: the scan's answer in any order.
inline void consider(sphere const& b, unsigned id, ray const& r, float& t, int& nearest) {
    // Its root is found against the far limit, so that a root equal to t is
    // still seen.
    float root = farLimit;
    if (hitSphere(r, b, root) && (root < t || (root == t && static_cast<int>(id) < nearest))) {
        t = root;
        nearest = static_cast<int>(id);
    }
}

// The nearest sphere of the scene along r with a root below t, or nearest as
// given, with t its distance: what the scan finds from that t and nearest.
// Rays the bounds do not cover are scanned. A caller that knows no sphere
// has a root at or below some distance gives it as low: boxes the ray
// leaves before it are skipped.
int nearestHit(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low = selfHitMargin);

// Whether some sphere of the scene has a root strictly between 0.1 and
// distance on r; rays the bounds do not cover are scanned.
bool anyHit(sphereTree const& tree, scene const& s, ray const& r, float distance);

// Calls visit(position) for every sphere of tree.leafSpheres in a leaf whose
// box the query meets within [q.low, high], until visit returns true; true
// when one did.
template <typename Visit>
bool walkAny(sphereTree const& tree, boxQuery const& q, float high, Visit const& visit) {
    if (tree.nodes.empty()) {
        return false;
    }
    std::uint32_t stack[treeStackDepth];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        wideNode const& n = tree.nodes[stack[--depth]];
        float entry[4];
        unsigned hits = meets(n, q, high, entry);
        for (unsigned k = 0; hits != 0; ++k, hits >>= 1u) {
            if ((hits & 1u) == 0) {
                continue;
            }
            if (n.count[k] == 0) {
                stack[depth++] = n.child[k];
                continue;
            }
            for (std::uint32_t p = n.child[k]; p < n.child[k] + n.count[k]; ++p) {
                if (visit(p)) {
                    return true;
                }
            }
        }
    }
    return false;
}
