#pragma once

#include "scene/records.h"

#include "geometry/ray.h"

// The view ray of pixel (x, y): from (x, y, -10000) along +z, one world unit
// a pixel, no half-pixel offset.
ray viewRay(int x, int y);

// The plain scans that define the image: every sphere, in index order.
// The nearest sphere along r, or -1, with t lowered to its distance; on an
// exact tie the lower index wins, since hitSphere needs a strictly smaller t.
int scanNearest(scene const& s, ray const& r, float& t);
// Whether some sphere has a root strictly between 0.1 and distance.
bool scanShadow(scene const& s, ray const& r, float distance);

// The colour of pixel (x, y): the view ray from (x, y, -10000) along +z and
// up to nine mirror bounces, lit by every unshadowed light. Unscaled and
// unclamped.
void tracePixel(scene const& s, int x, int y, float& red, float& green, float& blue);
