#pragma once

#include "accel/box_query.h"
#include "accel/sphere_tree.h"
#include "accel/wide_node.h"
#include "geometry/ray.h"
#include "scene/records.h"

// What an eight-wide tree answers in AVX2 lanes, compiled for AVX2 alone:
// the same answers as the portable eight lanes. Call these only where
// cpuHasAvx2(); on CPUs of other families they are the portable code.

// meets (node_test.h) on one node: the same bits and entries.
unsigned meetsAvx2(wideNode<8> const& n, boxQuery const& q, float high, float entry[8]);

// nearestHit and blockerOf (sphere_tree.h), the walk and its box tests
// compiled together for AVX2.
int nearestAvx2(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low);
int blockerAvx2(sphereTree const& tree, scene const& s, ray const& r, float distance);

// The tag of the walk that calls meetsAvx2 for each node from code built for
// any CPU.
struct avx2Calls {
    static constexpr unsigned width = 8;
};
