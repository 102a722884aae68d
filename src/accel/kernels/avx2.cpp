// The kernels of the eight-wide tree and eight-pixel packets in AVX2 lanes,
// the only code compiled for AVX2, never for FMA: each lane rounds as the
// scalar code does. Every header whose inline functions other units share
// comes before the target region, so that none of them is compiled here for
// AVX2 and then picked by the linker for code that runs on any CPU. Within
// the region are only the AVX2 lanes and the templates instantiated for
// them alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "accel/bounds.h"
#include "accel/indexed_tracer.h"
#include "accel/kernel_set.h"
#include "accel/simd/lanes.h"
#include "accel/simd/lanes_pair.h"
#include "accel/sphere_index.h"
#include "accel/tree/box_query.h"
#include "accel/tree/decide.h"
#include "accel/tree/node.h"
#include "accel/tree/ray_query.h"
#include "accel/tree/sphere_tree.h"
#include "accel/view/sweep.h"
#include "geometry/intersect.h"
#include "geometry/ray.h"
#include "render/camera.h"
#include "render/passes.h"
#include "render/query_count.h"
#include "render/tracer.h"
#include "scene/records.h"

#if defined(__x86_64__) || defined(__i386__)
#include "accel/simd/avx2_begin.h"
#include "accel/simd/lanes_avx2.h"
#endif

#include "accel/kernels/set_of.h"
#include "accel/tree/box_test.h"
#include "accel/tree/queries.h"
#include "accel/tree/walk.h"
#include "accel/view/packet_hits.h"
#include "accel/view/packet_pixels.h"

extern kernelSet const avx2Kernels;

#if defined(__x86_64__) || defined(__i386__)
kernelSet const avx2Kernels = kernelsOf<lanesAvx2, lanesAvx2, 8>("avx2");
#include "accel/simd/avx2_end.h"
#else
// No AVX2 off x86, and no CPU there asks for this set: the portable eight
// lanes stand in.
kernelSet const avx2Kernels = kernelsOf<lanesPair, lanes4, 4>("avx2");
#endif
