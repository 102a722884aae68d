#pragma once

#include <cstdint>
#include <vector>

#include "accel/bounds.h"
#include "accel/box_query.h"
#include "accel/extent.h"
#include "accel/wide_node.h"
#include "geometry/intersect.h"
#include "geometry/ray.h"
#include "scene/records.h"

// How the tree's nodes are laid out and tested: four boxes a node with the
// four-lane test, or eight with the eight-lane test, taken as two halves of
// four lanes or, where the CPU has it, with AVX2. Every kind answers alike.
enum class kernel { four, eight, eightAvx2 };

// The kind the program uses on this CPU.
kernel fastestKernel();

// A bounding volume tree over the spheres that have bounds, four or eight
// children a node. It answers the two questions of the plain scans,
// "nearest" and "any", with the same answers: every sphere it leaves out is one that
// hitSphere cannot accept on that ray.
struct sphereTree {
    std::vector<unsigned> unbounded;  // spheres without bounds: tested on every ray
    kernel kind = kernel::four;
    std::vector<wideNode<4>> nodes4;  // nodes of a four-wide tree; [0] is the root
    std::vector<wideNode<8>> nodes8;  // those of an eight-wide one; both empty when no sphere has bounds
    std::vector<sphere> leafSpheres;  // copies of the bounded spheres, in leaf order
    std::vector<unsigned> leafIds;    // their indices in the scene
    float largestRadius = 0.0f;       // of every bounded sphere
    extent bounds = emptyExtent;      // the box of every bounded sphere
    // The pads of queries up to farLimit, one per pad class (farPads): most
    // reflected rays ask that far.
    queryPad farPads[padClasses] = {};
    bool farPadsReady = false;
};

// The pads of farPads: from the reach of a root below farLimit alone, which
// bounds the farthest box for any start.
void setFarPads(sphereTree& tree);

// Spheres that repeat an earlier one bit for bit are left out: the earlier
// one gives the same root and wins ties.
sphereTree buildTree(scene const& s, kernel kind = fastestKernel());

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
