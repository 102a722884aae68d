#pragma once

#include <cstddef>
#include <vector>

#include "accel/sphere_tree.h"
#include "geometry/ray.h"
#include "scene/records.h"

// Short lists of the spheres a ray can meet, per sphere A of the tree:
// - for each light L, every sphere that can block a shadow ray from a point
//   near A's surface to L;
// - "nearby": every sphere that a ray starting near A's surface can meet
//   within a short span of its start: the rays that start inside A
//   (rounding puts many hit points of small spheres just inside them) leave
//   A within it, and many reflected rays meet a neighbour within it.
// A's own list starts with A, which blocks every shadow ray from inside it.
// The nearby list goes on with the spheres that come close enough to A to
// have a root at or below A's own for such a ray (its inner prefix), then
// the rest: a ray that meets A from inside needs only the prefix.
// Each list is made the first time a ray asks for it, so a scene pays only
// for the lists its rays use; the render owns the cache and fills it as it
// goes.
struct sphereLists {
    std::vector<unsigned> first;       // per (sphere, list): where it starts in members
    std::vector<unsigned> count;       // per (sphere, list): its length, or unmade / listless
    std::vector<unsigned> members;     // the lists, one after another
    std::vector<unsigned> slot;        // per scene sphere: its row of lists, or noSlot
    std::vector<double> reachSquared;  // per row: how far from the centre a ray may start
    std::vector<unsigned> inner;       // per row: the nearby list's prefix that can beat A's own root
    std::size_t perSphere = 0;         // lists a row: one per light, then nearby
};

constexpr unsigned noSlot = ~0u;

// Room for the lists of the tree's spheres and the scene's lights; none when
// they would take too much memory.
sphereLists makeLists(scene const& s, sphereTree const& tree);

// List `which` of sphere `from` (a light's index for its shadow list, the
// number of lights for the nearby list) for a ray that starts at a hit point
// on that sphere, made if need be; null when the ray is not one the list
// covers (its start too far from the surface, its direction too far from
// unit length) or the list is not kept.
unsigned const* listFor(sphereLists& lists, sphereTree const& tree, scene const& s, ray const& r, unsigned from,
                        unsigned which, std::size_t& count);

// What the shadow scan answers for the shadow ray from a hit point on sphere
// `from` towards light `lit`: whether some sphere has a root strictly
// between 0.1 and distance.
bool shadowed(sphereLists& lists, sphereTree const& tree, scene const& s, ray const& shadow, float distance,
              unsigned from, unsigned lit);

// What the nearest scan answers for a ray that starts at a hit point on
// sphere `from`, t entering as the far limit.
int nearestFrom(sphereLists& lists, sphereTree const& tree, scene const& s, ray const& r, float& t, unsigned from);
