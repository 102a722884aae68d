#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "accel/bounds.h"
#include "accel/lists/collect.h"
#include "geometry/ray.h"
#include "scene/records.h"

// The sphere lists an index keeps, made as rays ask for them, and the policy
// of when each is made. Per sphere A of the tree there is one shadow list
// for each light and one nearby list (collect.h says what they hold). A ray
// is served by a list only when it starts near A's surface with a direction
// near unit length (L1, L2); the others take the tree.
//
// A scene pays only for the lists its rays use: a list is made at the first
// ask, except in a crowd (long lists, most of them serving a few reflected
// rays), where it waits for a few asks that take the tree meanwhile, and a
// waiting shadow list keeps the last blocker the tree found
// (docs/benchmark.md gives the measurements behind the numbers).

enum class listState : unsigned char {
    waiting,  // not made yet
    made,     // first and count give its spheres
    refused,  // too long, short of memory, or towards a light without bounds
};

// rowOf holds a row, or one of these two.
constexpr unsigned noRow = ~0u;        // never: a sphere outside the tree
constexpr unsigned rowDue = ~0u - 1u;  // not yet: given at the first ray its lists serve
constexpr unsigned noBlocker = ~0u;

// Twelve bytes, (lights + 1) a row.
struct listEntry {
    unsigned first = 0;                // where a made list starts in members
    unsigned lastBlocker = noBlocker;  // a waiting shadow list's, or noBlocker
    unsigned char count = 0;           // a made list's length, at most listLimit
    listState state = listState::waiting;
    unsigned char asks = 0;  // the rays that asked while it waited
};

// What a made nearby list covers: its inner prefix (0 when it has none) and
// how far along its rays (r |dir|) it holds every sphere they meet.
struct nearbyCover {
    unsigned inner = 0;
    float span = 0.0f;
};

// A sphere's row is given when a ray that one of its lists can serve first
// asks, so that the memory the cache fills grows with the spheres rays
// reach, not with the tree; room for a row for every sphere of the tree is
// reserved at the start, so that rows are never moved.
struct listCache {
    std::vector<listEntry> entries;    // per row: one per light, then nearby
    std::vector<unsigned> members;     // the made lists, one after another, as leaf positions
    std::vector<unsigned> rowOf;       // per scene sphere: its row, rowDue or noRow
    std::vector<double> reachSquared;  // per row: how far from the centre a ray may start
    std::vector<nearbyCover> covers;   // per row: what its nearby list covers
    std::size_t collected = 0;         // lists collected so far
    std::size_t collectedMembers = 0;  // and the spheres they found, up to one past the longest kept
};

// The lists of the tree's spheres, none asked yet; none at all when the tree
// has more (sphere, list) pairs than they may hold or there is no room for
// their rows.
listCache makeCache(sphereTree const& tree, scene const& world);

// Whether the cache keeps lists: without them every ray takes the tree.
inline bool holdsLists(listCache const& cache) { return !cache.rowOf.empty(); }

// List `list` of a row: one per light, then the nearby list.
inline listEntry& entryOf(listCache& cache, scene const& world, unsigned row, std::size_t list) {
    return cache.entries[row * (world.lights.size() + 1) + list];
}

// A list as one ray sees it. members is null when the list does not serve
// the ray: then a waiting shadow list gives its last blocker to keep. Both
// hold only until the next ask: a new row or list may move them.
struct rayList {
    unsigned const* members = nullptr;
    std::size_t count = 0;
    // The nearby list's inner prefix, 0 when it has none.
    std::size_t inner = 0;
    unsigned* lastBlocker = nullptr;
};

// The row of sphere `from`, given now, for a ray that starts startSquared
// from its centre when that is within its reach; noRow when the ray is out
// of reach or there is no room for the row.
unsigned firstRow(listCache& cache, scene const& world, unsigned from, double startSquared);

// A start on sphere `from` as its lists see it, decided once for every ray
// leaving it: the shadow rays and the reflected ray of one hit point share
// their start and sphere.
struct listOrigin {
    unsigned from = 0;
    unsigned row = noRow;       // noRow when no list serves the start; rowDue until its first ray
    double startSquared = 0.0;  // from the centre, for a row given at the first ray
};

// The origin of rays from `start` on sphere `from`: its row when the start
// is within the sphere's reach of its centre (L2).
inline listOrigin originOf(listCache& cache, scene const& world, point const& start, unsigned from) {
    listOrigin origin;
    origin.from = from;
    if (!holdsLists(cache)) {
        return origin;
    }
    unsigned const row = cache.rowOf[from];
    if (row == noRow) {
        return origin;
    }
    point const& centre = world.spheres[from].center;
    double const dx = static_cast<double>(start.x) - static_cast<double>(centre.x);
    double const dy = static_cast<double>(start.y) - static_cast<double>(centre.y);
    double const dz = static_cast<double>(start.z) - static_cast<double>(centre.z);
    origin.startSquared = dx * dx + dy * dy + dz * dz;
    if (row == rowDue || origin.startSquared <= cache.reachSquared[row]) {
        origin.row = row;
    }
    return origin;
}

// The row serving a ray from the origin when its stretch is within
// `stretch` (L1); noRow otherwise. A row due is given now, or refused for
// every later ray of the origin.
inline unsigned rowServing(listCache& cache, scene const& world, ray const& r, listOrigin& origin, double stretch) {
    // The comparison also refuses NaN and infinite directions.
    if (origin.row == noRow || !(std::fabs(stretchOf(r.dir)) <= stretch)) {
        return noRow;
    }
    if (origin.row == rowDue) {
        origin.row = firstRow(cache, world, origin.from, origin.startSquared);
    }
    return origin.row;
}

enum class listKind { shadow, nearby };

// Counts an ask of a waiting list and makes it when it is due; its state
// tells which.
void askWaiting(listCache& cache, listSource const& source, unsigned from, unsigned row, std::size_t list,
                listKind kind);

// List `list` of the row for a ray it serves.
inline rayList listFor(listCache& cache, listSource const& source, unsigned from, unsigned row, std::size_t list,
                       listKind kind) {
    listEntry& entry = entryOf(cache, source.world, row, list);
    if (entry.state == listState::waiting) {
        askWaiting(cache, source, from, row, list, kind);
        if (entry.state == listState::waiting) {
            return {nullptr, 0, 0, &entry.lastBlocker};
        }
    }
    if (entry.state != listState::made) {
        return {};
    }
    return {cache.members.data() + entry.first, entry.count, cache.covers[row].inner, nullptr};
}

// The shadow list towards light `light` of the origin's sphere, for a
// shadow ray from the origin; made if it is due. Inline: every shadow ray
// asks.
inline rayList shadowList(listCache& cache, listSource const& source, ray const& r, listOrigin& origin,
                          unsigned light) {
    unsigned const row = rowServing(cache, source.world, r, origin, shadowStretch);
    return row == noRow ? rayList{} : listFor(cache, source, origin.from, row, light, listKind::shadow);
}

// How far along its rays the nearby list of the origin covers, once
// nearbyList has served a ray of the origin with it.
inline double nearbySpanOf(listCache const& cache, listOrigin const& origin) {
    return static_cast<double>(cache.covers[origin.row].span);
}

// The nearby list of the origin's sphere, for a reflected ray from the
// origin; made if it is due.
inline rayList nearbyList(listCache& cache, listSource const& source, ray const& r, listOrigin& origin) {
    unsigned const row = rowServing(cache, source.world, r, origin, nearbyStretch);
    return row == noRow ? rayList{}
                        : listFor(cache, source, origin.from, row, source.world.lights.size(), listKind::nearby);
}
