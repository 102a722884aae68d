#pragma once

#include <istream>

#include "geometry/vector.h"
#include "scene/records.h"

// Each reads its fields in order as one chain and never looks at the stream's
// state: a failed read leaves the rest of the record as it was.
std::istream& operator>>(std::istream& in, point& p);
std::istream& operator>>(std::istream& in, vecteur& v);
std::istream& operator>>(std::istream& in, material& m);
std::istream& operator>>(std::istream& in, sphere& s);
std::istream& operator>>(std::istream& in, light& l);
