/*
 * Finds a view ray's first hit from a candidate list plus the always-scanned spheres, then runs
 * the shading passes from a known first hit, with later rays and shadow tests going through the
 * index.
 */
#include "render/indexed_tracer.h"

#include <cstddef>

#include "render/passes.h"

int nearestOnView(scene const& s, sceneIndex const& index, ray const& view, span const* candidates, std::size_t count,
                  float& t) {
    int nearest = -1;
    for (std::size_t k = 0; k < count; ++k) {
        considerSphere(s, candidates[k].sphere, view, t, nearest);
    }
    // Shares t and nearest with the loop above, so both groups compete for one result.
    for (unsigned i : index.always) {
        considerSphere(s, i, view, t, nearest);
    }
    return nearest;
}

void traceFrom(scene const& s, sceneIndex const& index, int x, int y, int nearest, float t, float& red, float& green,
               float& blue) {
    // The view ray is rebuilt from x and y, so nearest and t must belong to that same pixel.
    tracePasses(
        s, viewRay(x, y), nearest, t,
        [&s, &index](ray const& r, float& limit) { return nearestHit(s, index, r, limit); },
        [&s, &index](ray const& shadow, float d, unsigned from, unsigned lit) {
            return shadowed(s, index, shadow, d, from, lit);
        },
        red, green, blue);
}
