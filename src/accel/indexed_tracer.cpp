/*
 * Finds a pixel's first hit, from sweep candidates or the tree, and leaves the rest to
 * finishPixel. With a sweep the calls share its state: startRow sets the row, blackUntil moves to
 * a column, and trace reads the candidates there.
 */
#include "accel/indexed_tracer.h"

#include "accel/candidates.h"
#include "render/camera.h"
#include "render/passes.h"
#include "render/tracer.h"

void startRow(sweepTracer& tracer, int y) { sweepRow(tracer.sweep, y); }

int blackUntil(sweepTracer& tracer, int x) {
    int const next = sweepTo(tracer.sweep, x);
    // Spheres without bounds may meet any view ray.
    return tracer.index.tree.unbounded.empty() ? next : x;
}

void trace(sweepTracer& tracer, int x, int y, float& red, float& green, float& blue) {
    sphereIndex& index = tracer.index;
    scene const& world = index.world;
    ray const view = viewRay(x, y);
    float t = farLimit;
    int nearest = -1;
    for (span const& c : candidates(tracer.sweep)) {
        // Relies on candidates coming by rising rootFloor. One equal to t is still tried, as a
        // tied root with a lower index wins.
        if (c.rootFloor > t) {
            break;
        }
        consider(world.spheres[c.sphere], c.sphere, view, t, nearest);
    }
    for (unsigned i : index.tree.unbounded) {
        consider(world.spheres[i], i, view, t, nearest);
    }
    finishPixel(index, tracer.scansPasses, view, nearest, t, red, green, blue);
}

void startRow(treeTracer& /*tracer*/, int /*y*/) {}

// Without a sweep no column is known to be black.
int blackUntil(treeTracer& /*tracer*/, int x) { return x; }

void trace(treeTracer& tracer, int x, int y, float& red, float& green, float& blue) {
    ray const view = viewRay(x, y);
    float t = farLimit;
    int const nearest = nearestHit(tracer.index.tree, tracer.index.world, view, t, -1);
    finishPixel(tracer.index, tracer.scansPasses, view, nearest, t, red, green, blue);
}
