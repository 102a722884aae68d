#pragma once

#include <cstdint>
#include <string>

#include "geometry/ray.h"
#include "render/scene_index.h"
#include "render/tracer.h"
#include "scene/records.h"

// Ray-by-ray comparison of the index with the plain scan, for the tests.
struct tally {
    std::int64_t rays = 0;
    std::int64_t mismatches = 0;
    std::string first;  // what went wrong first
};

// Compares both answers for one ray: nearest index and distance, and the
// shadow answer for limit (as the light distance).
void compareRay(scene const& s, sceneIndex const& index, ray const& r, float limit, tally& out);

// Follows every pixel of s as tracePixel does, comparing the index with the
// scan on each view, reflected and shadow ray, and the pixel's three floats
// with tracePixel's bit for bit.
void compareImage(scene const& s, sceneIndex const& index, tally& out);

// A factor from RAYTRACE_TEST_SCALE (default 1) for the sizes of the
// generated cases.
int testScale();
