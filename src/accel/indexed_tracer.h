#pragma once

#include "accel/sphere_index.h"
#include "accel/view_sweep.h"

// The indexed pixel, for the raster loop of render/draw.h: the first hit
// among the view ray's candidates, then the passes answered by the index.
// It gives the bytes of the plain scan: every candidate is still decided by
// hitSphere.

// View rays from the sweep's candidates of their column.
struct sweepTracer {
    sphereIndex& index;
    viewSweep& sweep;  // started (startSweep)
};

void startRow(sweepTracer& tracer, int y);
int blackUntil(sweepTracer& tracer, int x);
void trace(sweepTracer& tracer, int x, int y, float& red, float& green, float& blue);

// The same pixels without room for a sweep: view rays take the tree.
struct treeTracer {
    sphereIndex& index;
};

void startRow(treeTracer& tracer, int y);
int blackUntil(treeTracer& tracer, int x);
void trace(treeTracer& tracer, int x, int y, float& red, float& green, float& blue);
