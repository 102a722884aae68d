#include "accel/tree_avx2.h"

// Every header whose inline functions other units share comes before the
// target region, so that none of them is compiled here for AVX2 and then
// picked by the linker for code that runs on any CPU. Within the region are
// only the AVX2 lanes and templates instantiated for those lanes alone: the
// box test, the walk and the two questions. The region enables AVX2, not
// FMA: each lane rounds as the scalar code does.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "accel/bounds.h"
#include "accel/box_query.h"
#include "accel/candidates.h"
#include "accel/lanes.h"
#include "accel/lanes_pair.h"
#include "accel/ray_query.h"
#include "accel/sphere_tree.h"
#include "accel/wide_node.h"
#include "geometry/intersect.h"
#include "geometry/ray.h"
#include "render/query_count.h"
#include "scene/records.h"

#if defined(__x86_64__) || defined(__i386__)
#include "accel/avx2_begin.h"
#include "accel/lanes_avx2.h"
#endif

#include "accel/node_test.h"
#include "accel/tree_queries.h"
#include "accel/tree_walk.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)
using eightLanes = lanesAvx2;
#else
// No AVX2 off x86: the same eight lanes as two halves of four.
using eightLanes = lanesPair;
#endif

}  // namespace

unsigned meetsAvx2(wideNode<8> const& n, boxQuery const& q, float high, float entry[8]) {
    return meets<eightLanes>(n, q, high, entry);
}

int nearestAvx2(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low) {
    return nearestIn<eightLanes>(tree, s, r, t, nearest, low);
}

int blockerAvx2(sphereTree const& tree, scene const& s, ray const& r, float distance) {
    return blockerIn<eightLanes>(tree, s, r, distance);
}

#if defined(__x86_64__) || defined(__i386__)
#include "accel/avx2_end.h"
#endif
