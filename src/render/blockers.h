#pragma once

#include <vector>

#include "geometry/ray.h"
#include "scene/records.h"

struct sceneIndex;

// For each sphere A and light L, every sphere that can block a shadow ray
// from a point near A's surface to L: a sphere can only block such a ray if
// it comes near the segment from A's centre to L.
//
// A pair's list is made the first time a shadow ray asks for it, so a scene
// pays only for the pairs its rays meet; that is why these fields may change
// in an index that is otherwise only read.
struct blockerLists {
    mutable std::vector<unsigned> first;  // per (sphere, light) pair: where its list starts in members
    mutable std::vector<unsigned> count;  // per pair: its length, or unmade / listless
    mutable std::vector<unsigned> members;
    std::vector<unsigned> slot;  // per sphere: its row of pairs, or none
    std::size_t lights = 0;
};

constexpr unsigned noSlot = ~0u;

// Room for the lists of the tree's spheres and the scene's lights; none when
// the pairs would take too much memory.
blockerLists buildBlockers(scene const& s, sceneIndex const& index);

// The list for a shadow ray from sphere `from` to light `lit`, or false when
// the ray is not one the list was made for (start too far from the surface,
// direction too far from unit length); count and list are then unset.
bool blockersFor(sceneIndex const& index, scene const& s, ray const& shadow, unsigned from, unsigned lit,
                 unsigned const*& list, std::size_t& count);
