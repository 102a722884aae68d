#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "scene/records.h"

// Fills s from a scene description: width, height, the three counts, then the
// materials, spheres and lights. Records the stream never reached stay
// zero-filled. Returns what makes the scene unusable, as one line without the
// file name, or an empty string. Arrays are allocated only when they fit in
// memoryBudget bytes.
std::string readScene(std::istream& in, scene& s, std::uint64_t memoryBudget);

// Reads the named file into s. False only when the file can't be opened,
// `problem` then "out of memory" when that was why and empty otherwise;
// otherwise `problem` receives what readScene reports.
bool init(char* fileName, scene& s, std::string& problem);
