#pragma once

#include "accel/kernel_set.h"
#include "accel/lists/cache.h"
#include "accel/lists/collect.h"
#include "accel/tree/sphere_tree.h"
#include "geometry/ray.h"
#include "scene/records.h"

// The index of one scene: its sphere tree and the sphere lists made as rays
// ask, beside the scene they index, and the kernels that walk them. It is
// the pass loop's answers (render/passes.h) for the indexed tracer: asked
// about each ray together with the sphere the ray starts from.
struct sphereIndex {
    scene const& world;
    kernelSet const& kernels;
    sphereTree tree;
    listCache lists;
};

// What the index's lists are made from.
inline listSource sourceOf(sphereIndex const& index) { return {index.tree, index.world, index.kernels.leaves}; }

// A hit point on sphere `from` that rays leave: the pass loop asks this
// once, before the rays, so that what they share is decided once.
inline listOrigin leaving(sphereIndex& index, point const& hit, unsigned from) {
    return originOf(index.lists, index.world, hit, from);
}

// What the nearest scan answers for a ray that starts at the origin's hit
// point, t entering as the far limit.
int nearestOf(sphereIndex& index, ray const& r, float& t, listOrigin& origin);

// What the shadow scan answers for the shadow ray from the origin's hit
// point towards light `lightIndex`: whether some sphere has a root strictly
// between selfHitMargin and distance.
bool blockedOf(sphereIndex& index, ray const& shadow, float distance, listOrigin& origin, unsigned lightIndex);
