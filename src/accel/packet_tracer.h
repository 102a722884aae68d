#pragma once

#include "accel/indexed_tracer.h"

// The indexed tracers' pixels a packet at a time, for the raster loop of
// render/draw.h: up to eight (AVX2) or four neighbouring pixels of row y from column x
// (count of them left in the row), traced in lanes with the bytes of
// tracePixel; gives how many it traced. The tracer's column must be x
// (blackUntil(tracer, x) was asked last).
int traceRun(sweepTracer& tracer, int x, int y, int count, float* red, float* green, float* blue);
int traceRun(treeTracer& tracer, int x, int y, int count, float* red, float* green, float* blue);
