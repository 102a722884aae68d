#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/records.h"

// The spheres the index keeps of a scene that may repeat some: a sphere whose
// centre and radius repeat an earlier one's bit for bit has the same roots on
// every ray, and the earlier one wins their ties, so the later can never be
// the answer of a scan.

// What one search did: the slots of the hash table it read and, when the
// table read too many, the moves of the radix sort that takes over and the
// comparisons of its sorts of spheres whose hash bits agree.
struct repeatWork {
    std::size_t probes = 0;
    std::size_t moves = 0;
    std::size_t comparisons = 0;
};

// Slots the table may read for count spheres before the sort takes over:
// spheres whose hashes scatter take about 1.5 a sphere.
constexpr std::size_t probeBudget(std::size_t count) { return 4 * count + 64; }

// The indices of the spheres that repeat no earlier sphere, in index order.
// Found through a hash table of the four fields' bits, in time and memory
// linear in the number of spheres. Spheres chosen to crowd the table into
// long runs of full slots are found by sorting instead, once the table has
// read its budget: by other bits of the hash, in linear time, then by key
// among spheres whose bits agree, so that no input takes more than n log n.
std::vector<unsigned> distinctSpheres(std::vector<sphere> const& spheres, repeatWork& work);

inline std::vector<unsigned> distinctSpheres(std::vector<sphere> const& spheres) {
    repeatWork work;
    return distinctSpheres(spheres, work);
}

// The hash of the sphere's centre and radius: its high bits pick the slot
// where the search starts.
std::uint64_t repeatHash(sphere const& one);
