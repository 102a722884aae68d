#pragma once

#include <cstddef>
#include <vector>

#include "accel/tree/leaf_walk.h"
#include "accel/tree/sphere_tree.h"
#include "scene/records.h"

// Finding the spheres of one list of sphere A of the tree (cache.h keeps them and decides when each is made):
// - a shadow list, for one light: every sphere that can block a shadow ray
//   from a point near A's surface to that light;
// - the nearby list: every sphere that a ray starting near A's surface can
//   meet within a short span of its start, A's own first, then those that
//   can have a root at or below A's own for such a ray (its inner prefix);
//   in a crowd only those that can be met first, over a shorter span.
// docs/bounds.md, steps L1 to L9, shows why a list holds every sphere those
// rays can meet. A list holds positions in the tree's leaf order, not scene
// indices: its spheres lie near each other there, so testing a list reads
// a few cache lines instead of one per sphere.

enum class collection {
    kept,      // found holds the list
    tooLong,   // more than the limit: found holds the first limit + 1
    noBounds,  // towards a light the bounds do not cover (U1): nothing found
};

// What the lists are made from: the tree, the scene it indexes, and the
// walk of the kernels in use.
struct listSource {
    sphereTree const& tree;
    scene const& world;
    leafWalk walk;
};

// The shadow list of sphere `from` towards light `light`, into found.
collection collectShadow(listSource const& source, unsigned from, unsigned light, std::size_t limit,
                         std::vector<unsigned>& found);

// What collecting a nearby list gives beside its spheres.
struct nearbyShape {
    std::size_t near = 0;   // the spheres near A, kept or not
    std::size_t inner = 0;  // its inner prefix, 0 when the list cannot tell, so that rays never use it
    double span = 0.0;      // how far along its rays (r |dir|) it covers
};

// The nearby list of sphere `from`, into found: every sphere near it, up to
// limit, when there are at most keep, and a span of spanA (L4); else the
// keep that can be met nearest along its rays and the shorter span they
// cover (L9).
collection collectNearby(listSource const& source, unsigned from, std::size_t limit, std::size_t keep,
                         std::vector<unsigned>& found, nearbyShape& shape);
