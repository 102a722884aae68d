#pragma once

#include "accel/list_cache.h"
#include "accel/sphere_tree.h"
#include "geometry/ray.h"
#include "scene/records.h"

// The index of one scene: its sphere tree and the sphere lists made as rays
// ask, beside the scene they index. The tracer holds one, and asks it about
// each ray together with the sphere the ray starts from.
struct sphereIndex {
    scene const& world;
    sphereTree tree;
    listCache lists;
};

// What the nearest scan answers for a ray that starts at a hit point on
// sphere `from`, t entering as the far limit.
int nearestFrom(sphereIndex& index, ray const& r, float& t, unsigned from);

// What the shadow scan answers for the shadow ray from a hit point on sphere
// `from` towards light `lightIndex`: whether some sphere has a root strictly
// between selfHitMargin and distance.
bool shadowed(sphereIndex& index, ray const& shadow, float distance, unsigned from, unsigned lightIndex);
