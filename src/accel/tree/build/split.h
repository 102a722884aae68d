#pragma once

#include <cmath>

#include "scene/records.h"

// Where the tree's build cuts a group of spheres in two. The cut only shapes
// the tree, never what a walk answers: its arithmetic is the build's own,
// estimates in single precision. The boxes the walk tests are made later,
// from the spheres each node ends up with.

// The box of a group's centres, in which the bins of a cut are laid.
struct centreBox {
    float lo[3];
    float hi[3];
};

constexpr centreBox noCentres{{HUGE_VALF, HUGE_VALF, HUGE_VALF}, {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF}};

centreBox centresOf(sphere const* spheres, unsigned count);

// A group of spheres and their scene indices, reordered together.
struct sphereRange {
    sphere* spheres;
    unsigned* ids;
    unsigned count;
};

// Reorders the range into two non-empty groups and gives the size of the
// first. The plane is the one between bins of centres, on any axis, where the
// boxes' areas times their counts are least: the expected cost of a ray
// through the node. Where no plane divides the centres (all equal, or too
// close to bin) the range is halved as it lies. left and right are the
// groups' centre boxes. For at least two spheres.
unsigned splitByArea(sphereRange r, centreBox const& centres, centreBox& left, centreBox& right);

// The same, halving the range at the median of the centres' widest axis.
unsigned splitAtMedian(sphereRange r, centreBox const& centres, centreBox& left, centreBox& right);
