#pragma once

#include "accel/list_cache.h"
#include "accel/sphere_tree.h"
#include "geometry/ray.h"
#include "scene/records.h"

// The index of one scene: its sphere tree and the sphere lists made as rays
// ask, beside the scene they index. It is the pass loop's answers
// (render/passes.h) for the indexed tracer: asked about each ray together
// with the sphere the ray starts from.
struct sphereIndex {
    scene const& world;
    sphereTree tree;
    listCache lists;
};

// What the nearest scan answers for a ray that starts at a hit point on
// sphere `from`, t entering as the far limit.
int nearestOf(sphereIndex& index, ray const& r, float& t, unsigned from);

// What the shadow scan answers for the shadow ray from a hit point on sphere
// `from` towards light `lightIndex`: whether some sphere has a root strictly
// between selfHitMargin and distance.
bool blockedOf(sphereIndex& index, ray const& shadow, float distance, unsigned from, unsigned lightIndex);
