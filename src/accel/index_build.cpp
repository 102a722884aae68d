#include "accel/index_build.h"

#include <cstdint>
#include <new>

#include "scene/checks.h"

namespace {

// The tree, the view sweep and the lists take under this per sphere (about
// 210 bytes measured with 200000 spheres).
constexpr std::uint64_t indexBytesPerSphere = 256;

// The index only saves time: a scene too large for it, or one with no
// pixels to trace, goes without it.
bool worthIndexing(scene const& s) { return s.width > 0 && s.height > 0 && s.spheres.size() <= indexedSphereLimit(); }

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
