#pragma once

#include "scene/records.h"

// The colour of pixel (x, y): the view ray from (x, y, -10000) along +z and
// up to nine mirror bounces, lit by every unshadowed light. Unscaled and
// unclamped.
void tracePixel(scene const& s, int x, int y, float& red, float& green, float& blue);
