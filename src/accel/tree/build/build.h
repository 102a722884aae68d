#pragma once

#include "accel/tree/sphere_tree.h"
#include "scene/records.h"

// The sphere tree of a scene, width (4 or 8) children a node. Spheres that
// repeat an earlier one bit for bit are left out: the earlier one gives the
// same root and wins ties.
sphereTree buildTree(scene const& s, unsigned width);
