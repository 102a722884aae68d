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

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "accel/lanes_avx2.h"
#include "accel/packet_hits.h"
#include "accel/packet_pixels.h"

int tracePacketAvx2(sweepTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    return tracePacket<lanesAvx2, 8>(tracer, x, y, count, red, green, blue);
}

int tracePacketAvx2(treeTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    return tracePacket<lanesAvx2, 8>(tracer, x, y, count, red, green, blue);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

#include "accel/packet_pixels.h"

int tracePacketAvx2(sweepTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    return tracePacket<lanes4, 4>(tracer, x, y, count, red, green, blue);
}

int tracePacketAvx2(treeTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    return tracePacket<lanes4, 4>(tracer, x, y, count, red, green, blue);
}

#endif
