#pragma once

#include <istream>

#include "geometry/vector.h"
#include "scene/number_scan.h"
#include "scene/records.h"

// Each reads its fields in order as one chain and never looks at the stream's
// state: a failed read leaves the rest of the record as it was.
std::istream& operator>>(std::istream& in, point& p);
std::istream& operator>>(std::istream& in, vecteur& v);
std::istream& operator>>(std::istream& in, material& m);
std::istream& operator>>(std::istream& in, sphere& s);
std::istream& operator>>(std::istream& in, light& l);

// The same reads, field for field, through the faster scanner.
void scan(numberScan& in, point& p);
void scan(numberScan& in, material& m);
void scan(numberScan& in, sphere& s);
void scan(numberScan& in, light& l);
