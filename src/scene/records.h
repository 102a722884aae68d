#pragma once

#include <vector>

#include "geometry/vector.h"

struct material {
    float red, green, blue;
    float reflection;  // the weight of later bounces is multiplied by this
};

struct sphere {
    point center;
    float radius;
    int materialIndex;  // position in scene::materials
};

struct light {
    point pos;
    float red, green, blue;
};

struct scene {
    std::vector<material> materials;
    std::vector<sphere> spheres;
    std::vector<light> lights;
    int width = 0;
    int height = 0;
};
