#pragma once

#include "accel/bounds.h"
#include "accel/box_query.h"
#include "accel/sphere_tree.h"
#include "geometry/ray.h"

// The box query of a ray of the tree's two questions: its points from low up
// to high, padded by the bounds of hitSphere (pad); false for rays the bounds
// do not cover.
bool rayQuery(sphereTree const& tree, ray const& r, float low, float high, rayPad& pad, boxQuery& q);
