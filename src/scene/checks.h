#pragma once

#include <cstdint>
#include <string>

#include "scene/records.h"

// The five integers a scene file starts with.
struct sceneHeader {
    int width = 0;
    int height = 0;
    int materials = 0;
    int spheres = 0;
    int lights = 0;
};

// What the renderer cannot work with, as one line without the file name;
// empty when the scene is usable.
std::string checkHeader(sceneHeader const& h, std::uint64_t memoryBudget);
std::string checkScene(scene const& s);

// "2 materials, 1 sphere and 0 lights", for reports.
std::string describeCounts(sceneHeader const& h);

// Bytes the three arrays of a scene with these counts take.
std::uint64_t recordBytes(sceneHeader const& h);

// The memory the scene's arrays may take: a quarter of this machine's, leaving
// room for the tracer's index of the spheres and everything else.
std::uint64_t recordBudget();
