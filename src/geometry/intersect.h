#pragma once

#include "geometry/ray.h"
#include "scene/records.h"

// Distances at or below this never count, so a ray leaving a surface does not
// meet that surface again where it starts.
constexpr float selfHitMargin = 0.1f;

// True when the ray meets the sphere at a distance strictly between
// selfHitMargin and t; t is then lowered to that distance. Otherwise t is
// left as it was. dir is taken to be of unit length.
bool hitSphere(ray const& r, sphere const& s, float& t);
