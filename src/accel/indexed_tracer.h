#pragma once

#include <cstddef>
#include <vector>

#include "accel/sphere_lists.h"
#include "accel/sphere_tree.h"
#include "accel/view_rows.h"
#include "scene/records.h"

// The indexed pixel, for the raster loop of render/draw.h: a row's
// candidates from its view spans, the first hit among them, and the passes
// answered by the sphere lists and the tree. It gives the bytes of the plain
// scan: every candidate is still decided by hitSphere.
struct indexedTracer {
    scene const& s;
    sphereTree const& tree;
    sphereLists& lists;
    viewRows& rows;
    std::vector<span> open;  // the spans that hold the current column
    std::size_t next = 0;    // the first span of the row not yet open
    int width = 0;
    bool spans = true;  // false when there was no room for them: view rays take the tree
};

// Sizes what a row uses, so that no row allocates.
void startTracer(indexedTracer& tracer);

void startRow(indexedTracer& tracer, int y);
int blackUntil(indexedTracer& tracer, int x);
void trace(indexedTracer& tracer, int x, int y, float& red, float& green, float& blue);
