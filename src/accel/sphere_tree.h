#pragma once

#include <cstdint>
#include <vector>

#include "accel/extent.h"
#include "geometry/intersect.h"
#include "geometry/ray.h"
#include "scene/records.h"

// Four boxes side by side, so that one test covers all four: a node of the
// sphere tree. A child is either another node or a leaf of spheres.
struct wideNode {
    float mid[3][4];         // centre of each box, per axis
    float half[3][4];        // half its size, rounded up
    float halfSum[4];        // the three halves added, rounded up
    float radius[4];         // the largest |radius| in the box
    std::uint32_t child[4];  // a node's index, or a leaf's first sphere
    std::uint32_t count[4];  // a leaf's number of spheres; 0 for a node
    std::uint32_t used;      // children 0 to used - 1 exist
};

// Spheres a leaf holds at most.
constexpr unsigned leafSize = 4;

// Enough for the deepest tree the build makes: at most three siblings wait
// on the stack for each of at most 56 levels.
constexpr int treeStackDepth = 192;

// A bounding volume tree over the spheres that have bounds, four children a
// node. It answers the two questions of the plain scans, "nearest" and
// "any", with the same answers: every sphere it leaves out is one that
// hitSphere cannot accept on that ray.
struct sphereTree {
    std::vector<unsigned> unbounded;  // spheres without bounds: tested on every ray
    std::vector<wideNode> nodes;      // nodes[0] is the root; empty when no sphere has bounds
    std::vector<sphere> leafSpheres;  // copies of the bounded spheres, in leaf order
    std::vector<unsigned> leafIds;    // their indices in the scene
    float largestRadius = 0.0f;       // of every bounded sphere
    extent bounds = emptyExtent;      // the box of every bounded sphere
};

// Spheres that repeat an earlier one bit for bit are left out: the earlier
// one gives the same root and wins ties.
sphereTree buildTree(scene const& s);

// The nearest sphere of the scene along r with a root below t, or nearest as
// given, with t its distance: what the scan finds from that t and nearest.
// Rays the bounds do not cover are scanned. A caller that knows no sphere
// has a root at or below some distance gives it as low: boxes the ray
// leaves before it are skipped.
int nearestHit(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low = selfHitMargin);

// A sphere of the scene with a root strictly between selfHitMargin and
// distance on r, or -1 when none has; rays the bounds do not cover are
// scanned.
int blockerOf(sphereTree const& tree, scene const& s, ray const& r, float distance);

// Whether some sphere blocks r before distance.
inline bool anyHit(sphereTree const& tree, scene const& s, ray const& r, float distance) {
    return blockerOf(tree, s, r, distance) >= 0;
}
