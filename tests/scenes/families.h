#pragma once

#include <cstdint>
#include <string>

#include "scene/records.h"

// What a family is generated from. Width and height are used by the families
// whose layout follows the image size (density, size, crowded, mixed); rows,
// when positive, keeps only the first rows of the image and leaves the scene
// as it is for the full height, so the picture is the bottom strip of the
// full one. The counts are those of crowded and mixed, 0 for their defaults.
struct recipe {
    std::uint64_t seed = 1;
    int width = 0;
    int height = 0;
    int rows = 0;
    int spheres = 0;    // crowded: 12500, mixed: 40
    int materials = 0;  // mixed: 6
    int lights = 0;     // mixed: 3
};

// The families:
//   example    the 320x240 scene with 2 materials, 1 sphere and 1 light
//   sparse20   1920x1080, 20 spheres of radius 5..60, 3 lights
//   dense2000  640x480, 2000 spheres of radius 2..8, 3 lights
//   density    width x height with one sphere for every 384 pixels (200 on
//              320x240, 20000 on 3200x2400), lights placed by the image size
//   size       the same 8 spheres whatever the image size
//   crowded    width x height (960x540 unless given) with `spheres` spheres
//              of radius 2..10 spread over twice the image each way and deep
//              in z, mostly faint mirrors and some strong ones, 3 lights
//              in front; the same seed and size give the same materials and
//              lights whatever the count, and a larger count only adds spheres
//   mixed      width x height (96x64 unless given) with what stresses the
//              arithmetic, every number of two decimal places: overlapping and
//              nested spheres, every fourth material a mirror of 0.95 or 1,
//              colours and lights below 0 and above 1, a seventh of the
//              centres on pixel corners and an eleventh behind the camera
bool knownFamily(std::string const& family);

// Whether the family lays its scene out by the image size given.
bool sizedFamily(std::string const& family);

// The image size a family uses when none is given.
void defaultSize(std::string const& family, int& width, int& height);

// Fills s with the family's scene; s must be empty and the family known.
void makeScene(std::string const& family, recipe const& o, scene& s);
