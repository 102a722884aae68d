#include "accel/packet_avx2.h"

// As in tree_avx2.cpp: every header whose inline functions other units share
// comes before the target region, so that none of them is compiled here for
// AVX2 and then picked by the linker for code that runs on any CPU. Within
// the region are only the AVX2 lanes and the packet templates, instantiated
// here for those lanes alone. The region enables AVX2, not FMA: each lane
// rounds as the scalar code does.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "accel/candidates.h"
#include "accel/indexed_tracer.h"
#include "accel/lanes.h"
#include "accel/sphere_index.h"
#include "accel/view_sweep.h"
#include "geometry/intersect.h"
#include "geometry/ray.h"
#include "render/camera.h"
#include "render/passes.h"
#include "render/query_count.h"
#include "render/tracer.h"
#include "scene/records.h"

#if defined(__x86_64__) || defined(__i386__)
#include "accel/avx2_begin.h"
#include "accel/lanes_avx2.h"
#endif

#include "accel/packet_hits.h"
#include "accel/packet_pixels.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)
using packetLanes = lanesAvx2;
constexpr int packetWidth = 8;
#else
// No AVX2 off x86: four lanes, as the other packets.
using packetLanes = lanes4;
constexpr int packetWidth = 4;
#endif

}  // namespace

int tracePacketAvx2(sweepTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    return tracePacket<packetLanes, packetWidth>(tracer, x, y, count, red, green, blue);
}

int tracePacketAvx2(treeTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    return tracePacket<packetLanes, packetWidth>(tracer, x, y, count, red, green, blue);
}

#if defined(__x86_64__) || defined(__i386__)
#include "accel/avx2_end.h"
#endif
