#pragma once

#include "geometry/ray.h"
#include "render/scene_index.h"
#include "render/tracer.h"
#include "render/view_rows.h"
#include "scene/records.h"

// The nearest sphere of pixel (x, y)'s view ray among the given candidates
// and the index's always-scanned spheres, or -1; t becomes its distance.
// The candidates must include every sphere whose view disk holds the pixel.
int nearestOnView(scene const& s, sceneIndex const& index, ray const& view, span const* candidates, std::size_t count,
                  float& t);

// What tracePixel gives for pixel (x, y), with the first pass's nearest
// sphere (or -1) and its distance already known.
void traceFrom(scene const& s, sceneIndex const& index, int x, int y, int nearest, float t, float& red, float& green,
               float& blue);
