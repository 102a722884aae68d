#include "equivalence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "accel/indexed_tracer.h"
#include "accel/kernel_set.h"
#include "geometry/intersect.h"
#include "packet_compare.h"
#include "render/camera.h"
#include "render/draw.h"
#include "render/passes.h"
#include "render/tracer.h"

namespace {

// Compares representations, not values: 0.0f and -0.0f differ here, while two NaNs with the same
// bits match.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string describe(ray const& r) {
    std::ostringstream text;
    // Nine significant digits are enough to recover a float exactly, so a reported ray can be
    // replayed from the message.
    text.precision(9);
    text << "ray (" << r.start.x << ", " << r.start.y << ", " << r.start.z << ") dir (" << r.dir.x << ", " << r.dir.y
         << ", " << r.dir.z << ")";
    return text.str();
}

void note(tally& out, std::string const& what) {
    // The post-increment makes the test true only for the first mismatch; later ones raise the
    // count but leave its text in place.
    if (out.mismatches++ == 0) {
        out.first = what;
    }
}

// Index and distance must both agree, so choosing another sphere at an equal distance is a
// mismatch. Each call counts one ray, so a ray checked against both lists and tree counts twice.
void compareNearest(char const* who, int expected, float expectedT, int got, float gotT, ray const& r, tally& out) {
    ++out.rays;
    if (expected != got || !sameBits(expectedT, gotT)) {
        std::ostringstream text;
        text.precision(9);
        text << describe(r) << ": scan finds " << expected << " at " << expectedT << ", " << who << " " << got << " at "
             << gotT;
        note(out, text.str());
    }
}

void compareShadow(char const* who, bool expected, bool got, ray const& r, float distance, tally& out) {
    ++out.rays;
    if (expected != got) {
        std::ostringstream text;
        text.precision(9);
        text << describe(r) << " to distance " << distance << ": scan says " << expected << ", " << who << " " << got;
        note(out, text.str());
    }
}

// The index keeps only the first of bit-identical spheres: it stands for the
// later ones.
unsigned firstCopy(scene const& s, unsigned i) {
    // If spheres 2 and 5 share centre and radius bits, 5 maps to 2; a sphere with no earlier twin
    // maps to itself. Other sphere data is not compared.
    for (unsigned k = 0; k < i; ++k) {
        sphere const& b = s.spheres[k];
        if (std::memcmp(&b.center, &s.spheres[i].center, sizeof b.center) == 0 &&
            std::memcmp(&b.radius, &s.spheres[i].radius, sizeof b.radius) == 0) {
            return k;
        }
    }
    return i;
}

// Whether sphere i is among a list's positions in the leaf order, or always
// tested.
bool listed(unsigned const* list, std::size_t count, sphereTree const& tree, unsigned i) {
    // The list holds positions, not sphere numbers, so each one goes through leafIds before it is
    // compared with i.
    return std::any_of(list, list + count, [&](unsigned p) { return tree.leafIds[p] == i; }) ||
           std::find(tree.unbounded.begin(), tree.unbounded.end(), i) != tree.unbounded.end();
}

// Every sphere that blocks the shadow ray is in its list, when it has one.
void checkShadowList(sphereIndex& index, ray const& r, float d, listOrigin& origin, unsigned lightIndex, tally& out) {
    scene const& s = index.world;
    unsigned const from = origin.from;
    rayList const list = shadowList(index.lists, sourceOf(index), r, origin, lightIndex);
    if (list.members == nullptr) {
        return;
    }
    for (unsigned i = 0; i < s.spheres.size(); ++i) {
        float limit = d;
        if (hitSphere(r, s.spheres[i], limit) && !listed(list.members, list.count, index.tree, firstCopy(s, i))) {
            note(out, describe(r) + ": blocker " + std::to_string(i) + " is not in the shadow list of sphere " +
                          std::to_string(from) + " and light " + std::to_string(lightIndex));
        }
    }
}

// Every sphere with a root at or below the ray's own sphere's root is in that
// sphere's nearby list, when the ray has one, and within its inner prefix
// when the list has one.
void checkNearbyList(sphereIndex& index, ray const& r, listOrigin& origin, tally& out) {
    scene const& s = index.world;
    unsigned const from = origin.from;
    rayList const list = nearbyList(index.lists, sourceOf(index), r, origin);
    float own = farLimit;
    if (list.members == nullptr || !hitSphere(r, s.spheres[from], own)) {
        return;
    }
    std::size_t const inner = list.inner;
    std::size_t const needed = inner > 0 ? inner : list.count;
    double const length = std::sqrt(1.0 + stretchOf(r.dir));
    for (unsigned i = 0; i < s.spheres.size(); ++i) {
        // A root equal to the own one can still win, by a lower index. A
        // list that covers a shorter span than the own root needs only the
        // spheres met within it.
        float limit = std::nextafter(own, farLimit);
        bool const met = hitSphere(r, s.spheres[i], limit) &&
                         (inner > 0 || static_cast<double>(limit) * length <= nearbySpanOf(index.lists, origin));
        if (met && !listed(list.members, needed, index.tree, firstCopy(s, i))) {
            note(out, describe(r) + ": sphere " + std::to_string(i) + " is met before the ray leaves sphere " +
                          std::to_string(from) + " but is not in " +
                          (inner > 0 ? "the inner prefix of its nearby list" : "its nearby list"));
        }
    }
}

// Every sphere hitSphere accepts on the view ray of (x, y) has a span of the
// row that holds x, or is always scanned.
void checkSpans(scene const& s, sphereTree const& tree, viewSweep const& sweep, int x, ray const& view, tally& out) {
    for (unsigned i = 0; i < s.spheres.size(); ++i) {
        float limit = farLimit;
        if (!hitSphere(view, s.spheres[i], limit)) {
            continue;
        }
        unsigned const kept = firstCopy(s, i);
        bool const covered =
            std::any_of(sweep.spans.begin(), sweep.spans.end(),
                        [&](span const& c) { return c.sphere == kept && c.first <= x && x <= c.last; }) ||
            std::find(tree.unbounded.begin(), tree.unbounded.end(), kept) != tree.unbounded.end();
        if (!covered) {
            note(out, describe(view) + ": sphere " + std::to_string(i) + " is hit but has no span there");
        }
    }
}

// The scan's answers, each checked against the index's and the tree's.
struct checkingAnswers {
    sphereIndex& index;
    tally& out;
};

listOrigin leaving(checkingAnswers& check, point const& hit, unsigned from) { return leaving(check.index, hit, from); }

int nearestOf(checkingAnswers& check, ray const& r, float& t, listOrigin& origin) {
    sphereIndex& index = check.index;
    float const start = t;
    int const expected = scanNearest(index.world, r, t);
    float fromT = start;
    int const fromLists = nearestOf(index, r, fromT, origin);
    compareNearest("lists", expected, t, fromLists, fromT, r, check.out);
    float treeT = start;
    int const fromTree = index.kernels.nearest(index.tree, index.world, r, treeT, -1, selfHitMargin);
    compareNearest("tree", expected, t, fromTree, treeT, r, check.out);
    checkNearbyList(index, r, origin, check.out);
    return expected;
}

bool blockedOf(checkingAnswers& check, ray const& shadow, float d, listOrigin& origin, unsigned lightIndex) {
    sphereIndex& index = check.index;
    bool const expected = scanShadow(index.world, shadow, d);
    compareShadow("lists", expected, blockedOf(index, shadow, d, origin, lightIndex), shadow, d, check.out);
    compareShadow("tree", expected, index.kernels.blocker(index.tree, index.world, shadow, d) >= 0, shadow, d,
                  check.out);
    checkShadowList(index, shadow, d, origin, lightIndex, check.out);
    return expected;
}

}  // namespace

void compareRay(sphereIndex const& index, ray const& r, float limit, tally& out) {
    scene const& s = index.world;
    sphereTree const& tree = index.tree;
    float t = farLimit;
    int const expected = scanNearest(s, r, t);
    float gotT = farLimit;
    int const got = index.kernels.nearest(tree, s, r, gotT, -1, selfHitMargin);
    compareNearest("tree", expected, t, got, gotT, r, out);
    compareShadow("tree", scanShadow(s, r, limit), index.kernels.blocker(tree, s, r, limit) >= 0, r, limit, out);
}

void compareImage(builtIndex& built, tally& out, bool packets) {
    sphereIndex& index = built.index;
    scene const& s = index.world;
    sphereTree const& tree = index.tree;
    // Scenes without a bounded sphere keep no lists.
    ASSERT_TRUE(built.parts.tree && built.parts.spans);
    viewSweep const& sweep = built.sweep;
    indexedTracer tracer{index, &built.sweep};
    // The tracer without room for a sweep: view rays take the tree.
    indexedTracer withoutSpans{index};
    checkingAnswers answers{index, out};
    for (int y = 0; y < s.height; ++y) {
        startRow(tracer, y);
        for (int x = 0; x < s.width; ++x) {
            ray const view = viewRay(x, y);
            float t = farLimit;
            int const nearest = scanNearest(s, view, t);
            checkSpans(s, tree, sweep, x, view, out);
            float want[3];
            tracePasses(s, view, nearest, t, answers, want[0], want[1], want[2]);

            // The indexed tracer itself, as the raster loop drives it, a
            // packet of one pixel at every column.
            float have[3] = {0.0f, 0.0f, 0.0f};
            if (blackUntil(tracer, x) == x) {
                traceRun(tracer, x, y, 1, &have[0], &have[1], &have[2]);
            }
            float treeOnly[3];
            traceRun(withoutSpans, x, y, 1, &treeOnly[0], &treeOnly[1], &treeOnly[2]);
            ++out.rays;
            if (std::memcmp(want, have, sizeof want) != 0 || std::memcmp(want, treeOnly, sizeof want) != 0) {
                note(out, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs from tracePixel");
            }
        }
    }
    // And every pixel again as packets.
    if (packets) {
        comparePackets(index, out);
    }
}

namespace {

// A file that cannot be opened yields an empty vector rather than an error.
std::vector<char> fileBytes(std::string const& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Draws the scene by both routes, compares the files byte for byte, and returns the index parts
// reported by the indexed draw so the caller can check what was built.
indexParts expectSameImageFiles(scene const& s, std::string const& tag) {
    // Named after the process, so that two runs of the suite never share them.
    std::string const own = std::to_string(getpid());
    std::string literalName = testing::TempDir() + tag + "_literal_" + own + ".tga";
    std::string indexedName = testing::TempDir() + tag + "_indexed_" + own + ".tga";
    std::string problem;
    indexParts parts;
    EXPECT_TRUE(draw(literalName.data(), s, problem)) << problem;
    EXPECT_TRUE(drawIndexedReporting(indexedName.data(), s, problem, parts)) << problem;
    std::vector<char> const expected = fileBytes(literalName);
    // An 18-byte TGA header plus three bytes per pixel: a 4 by 2 image takes 18 + 24 = 42 bytes.
    // This also keeps two unreadable files, both read as empty, from passing as equal.
    EXPECT_EQ(expected.size(), 18u + 3u * static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
    EXPECT_TRUE(expected == fileBytes(indexedName));
    // The EXPECT checks above do not return on failure, so both files are removed either way.
    std::remove(literalName.c_str());
    std::remove(indexedName.c_str());
    return parts;
}

std::vector<char const*> everyKernelName() { return {"four", "eight", "avx2"}; }

bool ownPackets(kernelSet const& set) { return std::strcmp(set.name, "eight") != 0; }

listEntry const* listEntryOf(sphereIndex& index, unsigned from, std::size_t list) {
    listCache& cache = index.lists;
    if (!holdsLists(cache) || cache.rowOf[from] == noRow) {
        return nullptr;
    }
    if (cache.rowOf[from] == rowDue && firstRow(cache, index.world, from, 0.0) == noRow) {
        return nullptr;
    }
    return &entryOf(cache, index.world, cache.rowOf[from], list);
}

int testScale() {
    char const* text = std::getenv("RAYTRACE_TEST_SCALE");
    int const scale = text != nullptr ? std::atoi(text) : 1;
    // Unset, non-numeric, zero and negative settings all give 1: "8" yields 8, while "abc" parses
    // as 0 and "-3" as -3, and both become 1.
    return scale > 0 ? scale : 1;
}
