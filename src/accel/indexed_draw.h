#pragma once

#include <string>

#include "accel/index_build.h"
#include "scene/records.h"

// draw (render/draw.h) with the indexed tracer: the same bytes, faster.
// Short of memory for the tree it falls back to the plain scan; short of
// memory for the view sweep or a list, those rays take the tree.
bool drawIndexed(char* fileName, scene const& s, std::string& problem);

// drawIndexed, telling which parts of the index it built.
bool drawIndexedReporting(char* fileName, scene const& s, std::string& problem, indexParts& built);
