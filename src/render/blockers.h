#pragma once

#include <vector>

#include "geometry/ray.h"
#include "scene/records.h"

struct sceneIndex;

// For each sphere A and light L, every sphere that can block a shadow ray
// from a point near A's surface to L: a sphere can only block such a ray if
// it comes near the segment from A's centre to L.
struct blockerLists {
    std::vector<unsigned> first;  // per (sphere, light) pair: where its list starts in members
    std::vector<unsigned> members;
    std::vector<unsigned> slot;  // per sphere: its row of pairs, or none
    std::size_t lights = 0;
};

constexpr unsigned noSlot = ~0u;

// Lists for the tree's spheres and the scene's finite lights; none when the
// pairs would take too much memory.
blockerLists buildBlockers(scene const& s, sceneIndex const& index);

// The list for a shadow ray from sphere `from` to light `lit`, or false when
// the ray is not one the list was made for (start too far from the surface,
// direction too far from unit length); count and list are then unset.
bool blockersFor(blockerLists const& lists, scene const& s, ray const& shadow, unsigned from, unsigned lit,
                 unsigned const*& list, std::size_t& count);
