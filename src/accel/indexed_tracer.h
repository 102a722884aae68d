#pragma once

#include <cstddef>
#include <vector>

#include "accel/sphere_index.h"
#include "accel/view_rows.h"

// The indexed pixel, for the raster loop of render/draw.h: a row's
// candidates from its view spans, the first hit among them, and the passes
// answered by the index. It gives the bytes of the plain scan: every
// candidate is still decided by hitSphere.
struct indexedTracer {
    sphereIndex& index;
    viewRows& rows;
    std::vector<span> open;  // the spans that hold the current column
    std::size_t next = 0;    // the first span of the row not yet open
    int width = 0;
    bool viewSpans = true;  // false when there was no room for them: view rays take the tree
};

// Sizes what a row uses, so that no row allocates.
void startTracer(indexedTracer& tracer);

// The same tracer without view spans (no room for them): view rays take the
// tree.
void startWithoutSpans(indexedTracer& tracer);

void startRow(indexedTracer& tracer, int y);
int blackUntil(indexedTracer& tracer, int x);
void trace(indexedTracer& tracer, int x, int y, float& red, float& green, float& blue);
