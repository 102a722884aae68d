#include "accel/index_build.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "accel/tree/build/build.h"
#include "render/camera.h"
#include "scene/checks.h"

namespace {

// The tree, the view sweep and the lists take under this per sphere
// (docs/benchmark.md).
constexpr std::uint64_t indexBytesPerSphere = 256;

enum class plainScan { nothing, passes, everything };

// Which queries of s the plain scan answers: all of them in a scene too
// large for the index, with no pixels, or too small to pay for building it.
plainScan plainScanOf(scene const& s) {
    if (s.width <= 0 || s.height <= 0 || s.spheres.size() > indexedSphereLimit()) {
        return plainScan::everything;
    }
    // A pixel asks at most 1 + lights queries a pass (its ray and a shadow
    // ray for each light), for one pass when no material reflects.
    auto const pixels = static_cast<std::uint64_t>(s.width) * static_cast<std::uint64_t>(s.height);
    bool const reflects =
        std::any_of(s.materials.begin(), s.materials.end(), [](material const& m) { return m.reflection > 0.0f; });
    auto const passes = static_cast<std::uint64_t>(reflects ? maxPasses : 1);
    std::uint64_t const perPixel = passes * (1 + static_cast<std::uint64_t>(s.lights.size()));
    // Pixels first, so that the product stays small.
    if (pixels <= plainQueries && pixels * perPixel <= plainQueries) {
        return plainScan::everything;
    }
    return s.spheres.size() <= plainSpheres ? plainScan::passes : plainScan::nothing;
}

}  // namespace

// Half the machine's memory: twice the scene arrays' budget, a quarter.
std::uint64_t indexedSphereLimit() { return 2 * recordBudget() / indexBytesPerSphere; }

builtIndex buildIndex(scene const& s, kernelSet const& kernels) {
    builtIndex built{{s, kernels, {}, {}}, {}, {}};
    plainScan const plain = plainScanOf(s);
    if (plain == plainScan::everything) {
        return built;
    }
    built.parts.scannedPasses = plain == plainScan::passes;
    try {
        built.index.tree = buildTree(s, kernels.width);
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
    built.index.lists = makeCache(built.index.tree, s);
    built.parts.lists = holdsLists(built.index.lists);
    return built;
}
