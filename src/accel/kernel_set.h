#pragma once

#include <vector>

#include "accel/tree/leaf_walk.h"
#include "geometry/ray.h"
#include "scene/records.h"

struct sphereTree;
struct indexedTracer;

// The code that runs in lanes, one set for each instruction set and tree
// width, each compiled in a unit of its own (kernels/): the tree's two
// questions, the walk that collects the sphere lists and the packets of view
// rays. The index is built for one set and uses it for every query, so that
// one program serves every CPU of its family. Every set gives the same
// answers, hence the same bytes.
struct kernelSet {
    char const* name;
    unsigned width;  // of the tree's nodes
    // nearestIn and blockerIn (tree/queries.h).
    int (*nearest)(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low);
    int (*blocker)(sphereTree const& tree, scene const& s, ray const& r, float distance);
    // walkNodes in index order, for the lists.
    leafWalk leaves;
    // Up to a packet of neighbouring pixels of row y from column x, count of
    // them left in the row, with the bytes of tracePixel; gives how many.
    int (*packet)(indexedTracer& tracer, int x, int y, int count, float* red, float* green, float* blue);
};

// The sets this CPU runs, fastest first.
std::vector<kernelSet const*> kernelsHere();

// The set the program uses: the first of them. The counting programs take
// the one named by RAYTRACE_KERNELS instead, where this CPU runs it.
kernelSet const& chosenKernels();

// The set of that name that this CPU runs; null when there is none.
kernelSet const* kernelsNamed(char const* name);
