#pragma once

// The kernel set of one kind of lanes: TreeL for the tree's walks, PacketL
// (W lanes) for the packets of view rays. A kernel unit includes this where
// its lanes are compiled and names its set with kernelsOf; every function
// here is a template of the lanes, so that each unit's instances are its own.

#include "accel/indexed_tracer.h"
#include "accel/kernel_set.h"
#include "accel/sphere_index.h"
#include "accel/tree/queries.h"
#include "accel/tree/walk.h"
#include "accel/view/packet_pixels.h"
#include "render/tracer.h"

template <typename TreeL, typename PacketL, int W>
struct setOf {
    static int nearest(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low) {
        return nearestIn<TreeL>(tree, s, r, t, nearest, low);
    }

    static int blocker(sphereTree const& tree, scene const& s, ray const& r, float distance) {
        return blockerIn<TreeL>(tree, s, r, distance);
    }

    static int packet(indexedTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
        sphereIndex& index = tracer.index;
        if (tracer.scannedPasses) {
            scanAnswers plain{index.world};
            return tracePacket<PacketL, W, TreeL>(index.world, index.tree, tracer.sweep, plain, x, y, count, red, green,
                                                  blue);
        }
        return tracePacket<PacketL, W, TreeL>(index.world, index.tree, tracer.sweep, index, x, y, count, red, green,
                                              blue);
    }
};

template <typename TreeL, typename PacketL, int W>
constexpr kernelSet kernelsOf(char const* name) {
    using set = setOf<TreeL, PacketL, W>;
    return {name, TreeL::width, set::nearest, set::blocker, walkEveryLeaf<TreeL>, set::packet};
}
