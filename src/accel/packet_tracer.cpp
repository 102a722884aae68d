#include "accel/packet_tracer.h"

#include "accel/lanes.h"
#include "accel/packet_pixels.h"

int traceRun(sweepTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    return tracePacket<lanes4, 4>(tracer, x, y, count, red, green, blue);
}

int traceRun(treeTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    return tracePacket<lanes4, 4>(tracer, x, y, count, red, green, blue);
}
