#pragma once

#include <string>

#include "scene/records.h"

// draw (render/draw.h) with the indexed tracer: the same bytes, faster.
// Short of memory for the tree it falls back to the plain scan, and short of
// memory for a list to the tree.
bool drawIndexed(char* fileName, scene& s, std::string& problem);
