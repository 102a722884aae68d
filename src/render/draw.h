#pragma once

#include <string>

#include "scene/records.h"

// How pixels are traced: `literal` scans every sphere for every ray, the
// definition of the image; `indexed` must give the same bytes, faster.
enum class tracing { indexed, literal };

// Writes the TGA image of s to the named file, tracing each pixel as it goes,
// bottom row first. False when the file can't be opened (problem left empty)
// or can't be written (problem says why).
bool draw(char* fileName, scene& s, std::string& problem, tracing how = tracing::indexed);
