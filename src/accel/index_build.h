#pragma once

#include <cstdint>

#include "accel/sphere_index.h"
#include "accel/view_sweep.h"
#include "scene/records.h"

// Putting together the index of a scene, as far as memory allows.

// The parts of the index a scene has: none when the scene is not worth
// one, or there was no room for the tree.
struct indexParts {
    bool tree = false;
    bool spans = false;  // the view sweep
    bool lists = false;  // the table of sphere lists
};

struct builtIndex {
    sphereIndex index;  // its lists none made yet
    viewSweep sweep;    // ready for the first row; empty without parts.spans
    indexParts parts;
};

// The most spheres a scene may have to be indexed: as many as half the
// machine's memory holds at the index's bytes per sphere (256).
std::uint64_t indexedSphereLimit();

// The index of s: its tree (of the kind given), then the view sweep and the list cache, each
// left out when there is no room for it. Without a tree (parts.tree false)
// only the plain scan can draw s.
builtIndex buildIndex(scene const& s, kernel kind = fastestKernel());
