#pragma once

#include "scene/records.h"
#include "scenes/random.h"

// Spheres spread evenly over a box: each centre anywhere in it, each radius
// between the smallest and the largest, each material any of the scene's.
struct crowd {
    point low;
    point high;
    float smallest;
    float largest;
};

// Adds count spheres of the crowd to s, each drawn from g as its centre's x,
// y and z, its radius and its material, in that order; s needs a material.
void addCrowd(splitmix& g, crowd const& c, int count, scene& s);
