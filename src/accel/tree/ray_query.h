#pragma once

#include "accel/bounds.h"
#include "accel/tree/box_query.h"
#include "accel/tree/sphere_tree.h"
#include "geometry/ray.h"

// The box query of a ray of the tree's two questions: its points from low up
// to high, padded by the bounds of hitSphere (pad); false for rays the bounds
// do not cover.
bool rayQuery(sphereTree const& tree, ray const& r, float low, float high, rayPad& pad, boxQuery& q);

// The tree's farPads: from the reach of a root below farLimit alone, which
// bounds the farthest box for any start. For a tree whose bounds and largest
// radius are set.
void setFarPads(sphereTree& tree);
