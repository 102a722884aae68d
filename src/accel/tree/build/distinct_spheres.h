#pragma once

#include <vector>

#include "scene/records.h"

// The spheres the index keeps of a scene that may repeat some: a sphere whose
// centre and radius repeat an earlier one's bit for bit has the same roots on
// every ray, and the earlier one wins their ties, so the later can never be
// the answer of a scan.

// The indices of the spheres that repeat no earlier sphere, in index order.
// Found through a hash table of the four fields' bits: time and memory
// linear in the number of spheres.
std::vector<unsigned> distinctSpheres(std::vector<sphere> const& spheres);
