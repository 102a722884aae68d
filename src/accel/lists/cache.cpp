#include "accel/lists/cache.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "accel/bounds.h"
#include "accel/huge_pages.h"
#include "accel/lists/collect.h"
#include "render/query_count.h"

namespace {

// Lists for more (sphere, list) pairs than this are not kept at all.
constexpr std::size_t pairLimit = std::size_t{1} << 23;
// A longer list is slower than the tree, and lists together stay within
// 32 MiB; lists beyond either take the tree.
constexpr std::size_t listLimit = 64;
static_assert(listLimit <= 255, "a list's length is kept in a byte");
constexpr std::size_t memberLimit = std::size_t{1} << 23;
// Of up to collectLimit spheres near its own, a nearby list keeps the
// listLimit that its rays can meet first, over a shorter span (L9), and in a
// crowd the nearbyKeep: there most reflected rays go past any span, and a
// longer list is tested for nothing before the walk (16 took the fewest
// instructions at 100 000 and 1 000 000 crowded spheres; 4 and 8 test fewer
// spheres but walk more). Out of a crowd rays meet a sphere within the span
// more often, and a list cut as short makes them walk more.
constexpr std::size_t nearbyKeep = 16;
constexpr std::size_t collectLimit = 255;
static_assert(nearbyKeep <= 255, "a list's length is kept in a byte");

// A crowd: once crowdSample lists are collected, their average length above
// crowdedLength. The asks a list waits for there. docs/benchmark.md gives
// the measurements behind the four.
constexpr std::size_t crowdedLength = 12;
constexpr std::size_t crowdSample = 64;  // lists collected before the average counts
constexpr unsigned shadowAsks = 6;
constexpr unsigned nearbyAsks = 8;

// L9: the span a list keeps, a float no larger than the one it covers.
float floatAtOrBelow(double v) {
    auto const f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, 0.0f) : f;
}

bool inCrowd(listCache const& cache) {
    return cache.collected >= crowdSample && cache.collectedMembers > crowdedLength * cache.collected;
}

// Whether a waiting list is to be made for the ray asking now.
bool listDue(listCache& cache, listEntry& entry, unsigned due) {
    if (!inCrowd(cache)) {
        return true;
    }
    return ++entry.asks >= due;
}

// Keeps the spheres collected for a list, or refuses it; near of them were
// found near its sphere.
void store(listCache& cache, listEntry& entry, collection got, std::vector<unsigned> const& found, std::size_t near) {
    if (got == collection::noBounds) {
        return;
    }
    countWork(work::listMade);
    ++cache.collected;
    cache.collectedMembers += near;
    if (got != collection::kept || cache.members.size() + found.size() > memberLimit) {
        return;
    }
    std::size_t const needed = cache.members.size() + found.size();
    if (needed > cache.members.capacity()) {
        // Doubled, as insert would, but on huge pages.
        reserveOnHugePages(cache.members, std::max(needed, 2 * cache.members.capacity()));
    }
    cache.members.insert(cache.members.end(), found.begin(), found.end());
    entry.first = static_cast<unsigned>(cache.members.size() - found.size());
    entry.count = static_cast<unsigned char>(found.size());
    entry.state = listState::made;
}

// Collects and keeps list `list` of row `row` (lights for the nearby one).
void makeList(listCache& cache, listSource const& source, unsigned from, unsigned row, std::size_t list) {
    listEntry& entry = entryOf(cache, source.world, row, list);
    entry.state = listState::refused;
    try {
        std::vector<unsigned> found;
        if (list < source.world.lights.size()) {
            auto const light = static_cast<unsigned>(list);
            collection const got = collectShadow(source, from, light, listLimit, found);
            store(cache, entry, got, found, found.size());
            return;
        }
        nearbyShape shape;
        std::size_t const keep = inCrowd(cache) ? nearbyKeep : listLimit;
        collection const got = collectNearby(source, from, collectLimit, keep, found, shape);
        store(cache, entry, got, found, shape.near);
        if (entry.state == listState::made) {
            cache.covers[row] = {static_cast<unsigned>(shape.inner), floatAtOrBelow(shape.span)};
        }
    } catch (std::bad_alloc const&) {
        entry.state = listState::refused;
    }
}

// Room for a row for every sphere of the tree, so that rows never move as
// they are given; false when there is none.
bool reserveRows(listCache& cache, std::size_t rows, std::size_t perRow) {
    try {
        reserveOnHugePages(cache.entries, rows * perRow);
        reserveOnHugePages(cache.reachSquared, rows);
        reserveOnHugePages(cache.covers, rows);
    } catch (std::bad_alloc const&) {
        return false;
    }
    return true;
}

}  // namespace

void askWaiting(listCache& cache, listSource const& source, unsigned from, unsigned row, std::size_t list,
                listKind kind) {
    if (listDue(cache, entryOf(cache, source.world, row, list), kind == listKind::shadow ? shadowAsks : nearbyAsks)) {
        makeList(cache, source, from, row, list);
    }
}

unsigned firstRow(listCache& cache, scene const& world, unsigned from, double startSquared) {
    double const reach = listReach(world.spheres[from]);
    double const reachSquared = reach * reach;
    if (!(startSquared <= reachSquared)) {
        return noRow;
    }
    // Each vector is left as it was or one row longer: a row left over by a
    // failure holds nothing and is the next one given.
    std::size_t const row = cache.reachSquared.size();
    try {
        cache.entries.resize((row + 1) * (world.lights.size() + 1));
        cache.covers.resize(row + 1);
        cache.reachSquared.push_back(reachSquared);
    } catch (std::bad_alloc const&) {
        return noRow;
    }
    cache.rowOf[from] = static_cast<unsigned>(row);
    return static_cast<unsigned>(row);
}

listCache makeCache(sphereTree const& tree, scene const& world) {
    listCache cache;
    std::vector<unsigned> const& leaves = tree.leafIds;
    std::size_t const perSphere = world.lights.size() + 1;
    if (leaves.empty() || leaves.size() > pairLimit / perSphere) {
        return cache;
    }
    try {
        reserveOnHugePages(cache.rowOf, world.spheres.size());
        cache.rowOf.assign(world.spheres.size(), noRow);
    } catch (std::bad_alloc const&) {
        return {};
    }
    if (!reserveRows(cache, leaves.size(), perSphere)) {
        return {};
    }
    for (unsigned const id : leaves) {
        cache.rowOf[id] = rowDue;
    }
    return cache;
}
