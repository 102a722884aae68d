#pragma once

#include "accel/indexed_tracer.h"

// The packet tracer eight pixels wide in AVX2 lanes, compiled for AVX2 alone:
// up to eight neighbouring pixels of row y from column x (count of them left
// in the row), with the bytes of tracePixel; gives how many it traced. Call
// these only where cpuHasAvx2(); on CPUs of other families they trace four
// pixels in the portable lanes.
int tracePacketAvx2(sweepTracer& tracer, int x, int y, int count, float* red, float* green, float* blue);
int tracePacketAvx2(treeTracer& tracer, int x, int y, int count, float* red, float* green, float* blue);
