#pragma once

#include <cstddef>
#include <cstdint>

#include "accel/kernel_set.h"
#include "accel/sphere_index.h"
#include "accel/view/sweep.h"
#include "scene/records.h"

// Putting together the index of a scene, as far as memory allows.

// Where the plain scan costs less than the index (docs/benchmark.md gives
// the measurements): a scene whose pixels together can ask no more than
// plainQueries queries is drawn by it alone, and one of at most
// plainSpheres spheres has its shadow and reflected rays answered by it.
constexpr std::uint64_t plainQueries = 256;
constexpr std::size_t plainSpheres = 8;

// The parts of the index a scene has: none when the scene is not worth
// one, or there was no room for the tree.
struct indexParts {
    bool tree = false;
    bool spans = false;          // the view sweep
    bool lists = false;          // the table of sphere lists
    bool scannedPasses = false;  // the plain scan answers the shadow and reflected rays
};

struct builtIndex {
    sphereIndex index;  // its lists none made yet
    viewSweep sweep;    // ready for the first row; empty without parts.spans
    indexParts parts;
};

// The most spheres a scene may have to be indexed: as many as half the
// machine's memory holds at the index's bytes per sphere (256).
std::uint64_t indexedSphereLimit();

// The index of s for the given kernels: its tree, then the view sweep and
// the list cache, each left out when there is no room for it. Without a
// tree (parts.tree false) only the plain scan can draw s.
builtIndex buildIndex(scene const& s, kernelSet const& kernels = chosenKernels());
