/*
 * Draws a scene through its index, with the plain scan as fallback when there is no tree, and lets
 * the raster loop skip columns the view sweep shows to be black.
 */
#include "accel/indexed_tracer.h"

#include "render/draw.h"

void startRow(indexedTracer& tracer, int y) {
    if (tracer.sweep != nullptr) {
        sweepRow(*tracer.sweep, y);
    }
}

int blackUntil(indexedTracer& tracer, int x) {
    if (tracer.sweep == nullptr) {
        return x;
    }
    // The sweep moves even when x is returned, since traceRun needs its column at x.
    int const next = sweepTo(*tracer.sweep, x);
    // Spheres without bounds may meet any view ray.
    return tracer.index.tree.unbounded.empty() ? next : x;
}

bool drawIndexed(char* fileName, scene const& s, std::string& problem) {
    indexParts built;
    return drawIndexedReporting(fileName, s, problem, built);
}

bool drawIndexedReporting(char* fileName, scene const& s, std::string& problem, indexParts& built) {
    builtIndex made = buildIndex(s);
    built = made.parts;
    if (!built.tree) {
        return draw(fileName, s, problem);
    }
    indexedTracer tracer = tracerOf(made);
    return drawWith(fileName, s, problem, tracer);
}
