/*
 * Fixes the packet width once, when the program starts, and hands each run of pixels to the
 * four-lane template or the AVX2 entry point, for the sweep and the tree tracer alike.
 */
#include "accel/packet_tracer.h"

#include "accel/cpu_features.h"
#include "accel/lanes.h"
#include "accel/packet_avx2.h"
#include "accel/packet_pixels.h"

namespace {

// Eight pixels a packet where the CPU has AVX2, four elsewhere.
bool const packetsOfEight = cpuHasAvx2();

}  // namespace

int traceRun(sweepTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    if (packetsOfEight) {
        return tracePacketAvx2(tracer, x, y, count, red, green, blue);
    }
    // With count 3 the used mask is (1 << 3) - 1 = 7: three pixels are written and 3 is returned.
    return tracePacket<lanes4, 4>(tracer, x, y, count, red, green, blue);
}

int traceRun(treeTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    if (packetsOfEight) {
        return tracePacketAvx2(tracer, x, y, count, red, green, blue);
    }
    return tracePacket<lanes4, 4>(tracer, x, y, count, red, green, blue);
}
