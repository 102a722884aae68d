#include "accel/index_build.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "render/camera.h"
#include "scene/checks.h"

namespace {

// The tree, the view sweep and the lists take under this per sphere (about
// 210 bytes measured with 200000 spheres).
constexpr std::uint64_t indexBytesPerSphere = 256;

// A pixel asks at most 1 + lights queries a pass (its ray and a shadow ray
// for each light), for one pass when no material reflects and maxPasses
// otherwise, and the plain scan tests every sphere on each. Building the
// index costs about what a few hundred plain queries cost, whatever the
// number of spheres, so a scene whose pixels together can ask no more than
// plainQueries goes without it. Measured on the crowded family, 10 000 to
// 1 000 000 spheres, whole process: a plain query takes 2 to 6 ns a sphere,
// building the index and drawing with it 1.4 to 4.6 us a sphere. At 1x1 the
// plain scan took a tenth to two fifths of the indexed time; at 8x8 (up to
// 2560 queries; 460 to 1300 asked in a crowd) the two were within 1.5x of
// each other either way, and the plain scan won by 2 to 5x where every view
// ray missed, which nothing short of tracing tells; from 64x64 on the index
// won by 6 to 40x. 256 keeps the plain scan to scenes where it wins by
// about twice or more, and where it loses little when building gets faster.
constexpr std::uint64_t plainQueries = 256;

// The index only saves time: a scene too large for it, one with no pixels
// to trace, or one too small to pay for building it goes without it.
bool worthIndexing(scene const& s) {
    if (s.width <= 0 || s.height <= 0 || s.spheres.size() > indexedSphereLimit()) {
        return false;
    }
    auto const pixels = static_cast<std::uint64_t>(s.width) * static_cast<std::uint64_t>(s.height);
    bool const reflects =
        std::any_of(s.materials.begin(), s.materials.end(), [](material const& m) { return m.reflection > 0.0f; });
    auto const passes = static_cast<std::uint64_t>(reflects ? maxPasses : 1);
    std::uint64_t const perPixel = passes * (1 + static_cast<std::uint64_t>(s.lights.size()));
    // Pixels first, so that the product stays small.
    return pixels > plainQueries || pixels * perPixel > plainQueries;
}

}  // namespace

// Half the machine's memory: twice the scene arrays' budget, a quarter.
std::uint64_t indexedSphereLimit() { return 2 * recordBudget() / indexBytesPerSphere; }

builtIndex buildIndex(scene const& s, kernel kind) {
    builtIndex built{{s, {}, {}}, {}, {}};
    if (!worthIndexing(s)) {
        return built;
    }
    try {
        built.index.tree = buildTree(s, kind);
    } catch (std::bad_alloc const&) {
        built.index.tree = {};
        return built;
    }
    built.parts.tree = true;
    try {
        startSweep(built.sweep, s, built.index.tree);
        built.parts.spans = true;
    } catch (std::bad_alloc const&) {
        built.sweep = {};
    }
    // Without room for the lists every ray takes the tree.
    built.index.lists = makeCache(built.index);
    built.parts.lists = kept(built.index.lists);
    return built;
}
