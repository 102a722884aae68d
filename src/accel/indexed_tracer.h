#pragma once

#include <cstddef>

#include "accel/sphere_index.h"
#include "accel/view_sweep.h"
#include "geometry/ray.h"
#include "render/passes.h"
#include "render/tracer.h"
#include "scene/records.h"

// The indexed pixel, for the raster loop of render/draw.h: the first hit
// among the view ray's candidates, then the passes answered by the index.
// It gives the bytes of the plain scan: every candidate is still decided by
// hitSphere.

// A scene of at most this many spheres has its shadow and reflected rays
// answered by the plain scan: testing every sphere costs less than finding
// a ray's list and testing it. Measured in instructions on scenes of 2 to
// 12 large spheres in 320 x 240 with two lights, where the scan took 35% to
// 8% fewer from 2 to 8 spheres and 12% more at 12.
constexpr std::size_t scannedSpheres = 8;

inline bool passesScanned(scene const& s) { return s.spheres.size() <= scannedSpheres; }

// The passes of a pixel from its first hit, asked of the plain scan or of
// the index.
inline void finishPixel(sphereIndex& index, bool scanned, ray const& view, int nearest, float t, float& red,
                        float& green, float& blue) {
    if (scanned) {
        scanAnswers plain{index.world};
        tracePasses(index.world, view, nearest, t, plain, red, green, blue);
        return;
    }
    tracePasses(index.world, view, nearest, t, index, red, green, blue);
}

// View rays from the sweep's candidates of their column.
struct sweepTracer {
    sphereIndex& index;
    viewSweep& sweep;          // started (startSweep)
    bool scansPasses = false;  // passesScanned
};

void startRow(sweepTracer& tracer, int y);
int blackUntil(sweepTracer& tracer, int x);
void trace(sweepTracer& tracer, int x, int y, float& red, float& green, float& blue);

// The same pixels without room for a sweep: view rays take the tree.
struct treeTracer {
    sphereIndex& index;
    bool scansPasses = false;
};

void startRow(treeTracer& tracer, int y);
int blackUntil(treeTracer& tracer, int x);
void trace(treeTracer& tracer, int x, int y, float& red, float& green, float& blue);
