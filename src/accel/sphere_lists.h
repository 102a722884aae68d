#pragma once

#include <cstddef>
#include <vector>

#include "accel/sphere_tree.h"
#include "scene/records.h"

// Short lists of the spheres a ray can meet, per sphere A of the tree:
// - for each light, every sphere that can block a shadow ray from a point
//   near A's surface to that light;
// - "nearby": every sphere that a ray starting near A's surface can meet
//   within a short span of its start, A's own first, then those that can
//   have a root at or below A's own for such a ray (its inner prefix).
// A list is made when rays ask for it, so a scene pays only for the lists
// its rays use: at the first ask, or in a crowd at a later one (listDue).
// docs/bounds.md, steps L1 to L8, shows why a list holds every sphere those
// rays can meet.
struct listEntry {
    // Where the list starts in members; until a shadow list is made, the
    // last sphere the tree found blocking one of its rays, or noBlocker.
    unsigned first;
    unsigned count;  // its length, or notMade / notKept
};

struct sphereLists {
    std::vector<listEntry> entries;    // per (row, list): rows of perSphere lists
    std::vector<unsigned> members;     // the lists, one after another
    std::vector<unsigned> rowOf;       // per scene sphere: its row, or noRow
    std::vector<double> reachSquared;  // per row: how far from the centre a ray may start
    std::vector<unsigned> inner;       // per row: the nearby list's prefix that can beat A's own root
    std::vector<unsigned char> asks;   // per (row, list): the rays that asked while it waited
    std::size_t perSphere = 0;         // lists a row: one per light, then nearby; 0 when none are kept
    std::size_t collected = 0;         // lists collected so far
    std::size_t collectedMembers = 0;  // and the spheres they found, up to listLimit + 1 each
};

constexpr unsigned noRow = ~0u;
constexpr unsigned noBlocker = ~0u;
constexpr unsigned notMade = ~0u;
constexpr unsigned notKept = ~0u - 1;

// Room for the lists of the tree's spheres and the scene's lights, none made
// yet; no room at all when they would take too much memory.
sphereLists makeLists(scene const& world, sphereTree const& tree);

// Whether list `which` (row * perSphere + which is entry), not made yet,
// is to be made for the ray asking now. Where lists are short a list costs
// about a walk of the tree to make and is made at once. In a crowd, where
// the lists collected so far average more than crowdedLength spheres, it
// costs several walks, and most lists would serve only the few rays of a
// sphere seen in a reflection: there a list is made on the shadowAsks-th or
// nearbyAsks-th ask, and the rays before take the tree.
bool listDue(sphereLists& lists, std::size_t entry, unsigned which);

// Finds the spheres of list `which` of sphere `from` (row * perSphere +
// which is entry) and appends them, or marks the list notKept: too long,
// short of memory, or towards a light without bounds.
void makeList(sphereLists& lists, sphereTree const& tree, scene const& world, unsigned from, std::size_t entry,
              unsigned which);

// L2: how far from a sphere's centre a ray of its lists may start.
double listReach(sphere const& own);

// L4: how far along its ray a nearby list covers.
double nearbySpan(sphere const& own);
