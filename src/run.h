#pragma once

#include <ostream>
#include <string>

#include "scene/records.h"

// draw (render/draw.h) or a faster tracer of the same bytes.
using drawFunction = bool (*)(char* fileName, scene const& s, std::string& problem);

// One run of the program: reads the scene file, renders it with drawImage to
// the image file and returns the exit status, 0 or -1 (255). Every problem
// it can explain goes to err as one line after the file's name; a file that
// can't be opened is reported by the status alone, unless memory ran out
// opening it. Running out of memory anywhere is such a problem.
int runOnce(char* sceneFile, char* imageFile, drawFunction drawImage, std::ostream& err);
