#pragma once

#include <string>

#include "scene/records.h"

// The shortest decimal text that reads back as exactly v; finite v only.
std::string floatText(float v);

// s as a scene file: the size, the counts, then one record a line. Reading
// it back gives the same records bit for bit.
std::string sceneText(scene const& s);
