#pragma once

#include "geometry/vector.h"

// dir is unit length up to rounding for every ray the tracer builds.
struct ray {
    point start;
    vecteur dir;
};
