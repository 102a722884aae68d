#include "accel/indexed_draw.h"

#include <cstdint>
#include <new>

#include "accel/indexed_tracer.h"
#include "accel/packet_tracer.h"
#include "render/draw.h"
#include "scene/checks.h"

namespace {

// The tree, the view spans and the lists take under this per sphere (about
// 210 bytes measured with 200000 spheres).
constexpr std::uint64_t indexBytesPerSphere = 256;

// The index only saves time: a scene too large for it in half the machine's
// memory, or one with no pixels to trace, goes without it.
bool worthIndexing(scene const& s) {
    return s.width > 0 && s.height > 0 && s.spheres.size() <= 2 * recordBudget() / indexBytesPerSphere;
}

}  // namespace

bool drawIndexed(char* fileName, scene const& s, std::string& problem) {
    indexParts built;
    return drawIndexedReporting(fileName, s, problem, built);
}

bool drawIndexedReporting(char* fileName, scene const& s, std::string& problem, indexParts& built) {
    built = {};
    if (!worthIndexing(s)) {
        return draw(fileName, s, problem);
    }
    sphereIndex index{s, {}, {}};
    viewRows rows;
    indexedTracer tracer{index, rows, {}};
    try {
        index.tree = buildTree(s);
    } catch (std::bad_alloc const&) {
        return draw(fileName, s, problem);
    }
    built.tree = true;
    try {
        startTracer(tracer);
        built.spans = true;
    } catch (std::bad_alloc const&) {
        startWithoutSpans(tracer);
    }
    // Without room for the lists every ray takes the tree.
    index.lists = makeLists(s, index.tree);
    built.lists = index.lists.perSphere != 0;
    return drawWith(fileName, s, problem, tracer);
}
