/*
 * Builds the scene's index, then gives the raster loop the tracer that the parts built allow.
 */
#include "accel/indexed_draw.h"

#include "accel/indexed_tracer.h"
#include "accel/packet_tracer.h"
#include "render/draw.h"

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
    if (!built.spans) {
        treeTracer tracer{made.index, passesScanned(s)};
        return drawWith(fileName, s, problem, tracer);
    }
    // The tracer only refers to the index and sweep inside made, so made has to outlive the
    // drawing.
    sweepTracer tracer{made.index, made.sweep, passesScanned(s)};
    return drawWith(fileName, s, problem, tracer);
}
