#pragma once

#include <string>

#include "accel/index_build.h"
#include "accel/sphere_index.h"
#include "accel/view/sweep.h"
#include "scene/records.h"

// The indexed pixels, for the raster loop of render/draw.h (drawWith): view
// rays from the sweep's candidates of their column, or from the tree without
// room for a sweep, then the passes answered by the index. They give the
// bytes of the plain scan: every candidate is still decided by hitSphere.
struct indexedTracer {
    sphereIndex& index;
    viewSweep* sweep = nullptr;  // started (startSweep); null: view rays take the tree
    bool scannedPasses = false;  // the plain scan answers the shadow and reflected rays
};

void startRow(indexedTracer& tracer, int y);
int blackUntil(indexedTracer& tracer, int x);

// A packet of pixels in the index's kernels; the tracer's column must be x
// (blackUntil(tracer, x) was asked last).
inline int traceRun(indexedTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    return tracer.index.kernels.packet(tracer, x, y, count, red, green, blue);
}

// The tracer of a built index.
inline indexedTracer tracerOf(builtIndex& built) {
    return {built.index, built.parts.spans ? &built.sweep : nullptr, built.parts.scannedPasses};
}

// draw (render/draw.h) with the indexed tracer: the same bytes, faster.
// Short of memory for the tree it falls back to the plain scan; short of
// memory for the view sweep or a list, those rays take the tree.
bool drawIndexed(char* fileName, scene const& s, std::string& problem);

// drawIndexed, telling which parts of the index it built.
bool drawIndexedReporting(char* fileName, scene const& s, std::string& problem, indexParts& built);
