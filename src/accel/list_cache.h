#pragma once

#include <cstddef>
#include <vector>

#include "geometry/ray.h"

struct sphereIndex;

// The sphere lists an index keeps, made as rays ask for them, and the policy
// of when each is made. Per sphere A of the tree there is one shadow list
// for each light and one nearby list (sphere_lists.h says what they hold).
// A ray is served by a list only when it starts near A's surface with a
// direction near unit length (L1, L2); the others take the tree.
//
// A scene pays only for the lists its rays use. Where lists are short a list
// costs about a walk of the tree to make and is made at the first ask. In a
// crowd, where the lists made so far average more than crowdedLength
// spheres, it costs several walks, and most lists would serve only the few
// rays of a sphere seen in a reflection: there a list waits for shadowAsks
// or nearbyAsks rays, which take the tree meanwhile, and a waiting shadow
// list keeps the last blocker the tree found, since neighbouring rays of one
// sphere and light are often blocked by the same sphere.

enum class listState : unsigned char {
    waiting,  // not made yet
    made,     // first and count give its spheres
    refused,  // too long, short of memory, or towards a light without bounds
};

constexpr unsigned noRow = ~0u;
constexpr unsigned noBlocker = ~0u;

struct listEntry {
    unsigned first = 0;                // where a made list starts in members
    unsigned count = 0;                // and its length
    unsigned lastBlocker = noBlocker;  // a waiting shadow list's, or noBlocker
    listState state = listState::waiting;
    unsigned char asks = 0;  // the rays that asked while it waited
};

struct listCache {
    std::vector<listEntry> entries;    // per row: one per light, then nearby
    std::vector<unsigned> members;     // the made lists, one after another
    std::vector<unsigned> rowOf;       // per scene sphere: its row, or noRow
    std::vector<double> reachSquared;  // per row: how far from the centre a ray may start
    std::vector<unsigned> inner;       // per row: the nearby list's prefix that can beat A's own root
    std::size_t lights = 0;            // shadow lists a row
    std::size_t collected = 0;         // lists collected so far
    std::size_t collectedMembers = 0;  // and the spheres they found, up to one past the longest kept
};

// Room for the lists of the index's tree, none made yet; no room at all
// (no rows) when they would take too much memory.
listCache makeCache(sphereIndex const& index);

// Whether the cache has any rows: without them every ray takes the tree.
inline bool kept(listCache const& cache) { return !cache.entries.empty(); }

// A list as one ray sees it. members is null when the list does not serve
// the ray: then a waiting shadow list gives its last blocker to keep.
struct rayList {
    unsigned const* members = nullptr;
    std::size_t count = 0;
    // The nearby list's inner prefix, 0 when it has none.
    std::size_t inner = 0;
    unsigned* lastBlocker = nullptr;
};

// The shadow list towards light `light` of sphere `from`, for a shadow ray
// that starts at a hit point on that sphere; made if it is due.
rayList shadowList(sphereIndex& index, ray const& r, unsigned from, unsigned light);

// The nearby list of sphere `from`, for a reflected ray that starts at a hit
// point on that sphere; made if it is due.
rayList nearbyList(sphereIndex& index, ray const& r, unsigned from);

// The entries of sphere `from`'s lists, or null when it has no row; for
// the tests.
listEntry const* shadowEntry(listCache const& cache, unsigned from, unsigned light);
listEntry const* nearbyEntry(listCache const& cache, unsigned from);
