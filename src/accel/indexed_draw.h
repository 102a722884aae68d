#pragma once

#include <string>

#include "scene/records.h"

// draw (render/draw.h) with the indexed tracer: the same bytes, faster.
// Short of memory for the tree it falls back to the plain scan; short of
// memory for the view spans or a list, those rays take the tree.
bool drawIndexed(char* fileName, scene const& s, std::string& problem);

// The parts of the index a render had: none when the scene is not worth
// one, or there was no room for the tree.
struct indexParts {
    bool tree = false;
    bool spans = false;  // the view rows' spans
    bool lists = false;  // the table of sphere lists
};

// drawIndexed, telling which parts it built.
bool drawIndexedReporting(char* fileName, scene const& s, std::string& problem, indexParts& built);
