#include "accel/list_cache.h"

#include <new>

#include "accel/bounds.h"
#include "accel/sphere_index.h"
#include "accel/sphere_lists.h"
#include "render/query_count.h"

namespace {

// Lists for more (sphere, list) pairs than this are not kept at all.
constexpr std::size_t pairLimit = std::size_t{1} << 23;
// A longer list is slower than the tree, and lists together stay within
// 32 MiB; lists beyond either take the tree.
constexpr std::size_t listLimit = 64;
static_assert(listLimit <= 255, "a list's length is kept in a byte");
constexpr std::size_t memberLimit = std::size_t{1} << 23;

// The crowd: measured on crowded scenes of 12 500 to 1 000 000 spheres,
// where lists average 5 to 26 spheres, and on 2000 spheres in 640 x 480,
// where they average 3 and nearly every list serves dozens of rays.
constexpr std::size_t crowdedLength = 12;
constexpr std::size_t crowdSample = 64;  // lists collected before the average counts
constexpr unsigned shadowAsks = 6;
constexpr unsigned nearbyAsks = 8;

// Whether a waiting list is to be made for the ray asking now.
bool listDue(listCache& cache, listEntry& entry, unsigned due) {
    bool const crowded = cache.collected >= crowdSample && cache.collectedMembers > crowdedLength * cache.collected;
    if (!crowded) {
        return true;
    }
    return ++entry.asks >= due;
}

// Keeps the spheres collected for a list, or refuses it.
void store(listCache& cache, listEntry& entry, collection got, std::vector<unsigned> const& found) {
    if (got == collection::noBounds) {
        return;
    }
    countWork(work::listMade);
    ++cache.collected;
    cache.collectedMembers += found.size();
    if (got != collection::kept || cache.members.size() + found.size() > memberLimit) {
        return;
    }
    cache.members.insert(cache.members.end(), found.begin(), found.end());
    entry.first = static_cast<unsigned>(cache.members.size() - found.size());
    entry.count = static_cast<unsigned char>(found.size());
    entry.state = listState::made;
}

// Collects and keeps list `list` of row `row` (lights for the nearby one).
void makeList(sphereIndex& index, unsigned from, unsigned row, std::size_t list) {
    listCache& cache = index.lists;
    listEntry& entry = cache.entries[row * (cache.lights + 1) + list];
    entry.state = listState::refused;
    try {
        std::vector<unsigned> found;
        if (list < cache.lights) {
            auto const light = static_cast<unsigned>(list);
            store(cache, entry, collectShadow(index.tree, index.world, from, light, listLimit, found), found);
            return;
        }
        std::size_t inner = 0;
        store(cache, entry, collectNearby(index.tree, index.world, from, listLimit, found, inner), found);
        if (entry.state == listState::made) {
            cache.inner[row] = static_cast<unsigned>(inner);
        }
    } catch (std::bad_alloc const&) {
        entry.state = listState::refused;
    }
}

}  // namespace

void askWaiting(sphereIndex& index, unsigned from, unsigned row, std::size_t list, listKind kind) {
    listCache& cache = index.lists;
    listEntry& entry = cache.entries[row * (cache.lights + 1) + list];
    if (listDue(cache, entry, kind == listKind::shadow ? shadowAsks : nearbyAsks)) {
        makeList(index, from, row, list);
    }
}

listCache makeCache(sphereIndex const& index) {
    listCache cache;
    std::vector<unsigned> const& leaves = index.tree.leafIds;
    std::size_t const perSphere = index.world.lights.size() + 1;
    if (leaves.empty() || leaves.size() > pairLimit / perSphere) {
        return cache;
    }
    try {
        cache.rowOf.assign(index.world.spheres.size(), noRow);
        cache.reachSquared.resize(leaves.size());
        for (unsigned row = 0; row < leaves.size(); ++row) {
            cache.rowOf[leaves[row]] = row;
            double const reach = listReach(index.world.spheres[leaves[row]]);
            cache.reachSquared[row] = reach * reach;
        }
        cache.inner.assign(leaves.size(), 0);
        cache.entries.assign(leaves.size() * perSphere, listEntry{});
        cache.lights = perSphere - 1;
    } catch (std::bad_alloc const&) {
        return {};
    }
    return cache;
}

listEntry const* shadowEntry(listCache const& cache, unsigned from, unsigned light) {
    if (!kept(cache) || cache.rowOf[from] == noRow) {
        return nullptr;
    }
    return &cache.entries[cache.rowOf[from] * (cache.lights + 1) + light];
}

listEntry const* nearbyEntry(listCache const& cache, unsigned from) { return shadowEntry(cache, from, cache.lights); }
