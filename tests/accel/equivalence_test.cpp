#include "accel/sphere_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "accel/bounds.h"
#include "accel/indexed_tracer.h"
#include "accel/tree/build/build.h"
#include "accel/tree/decide.h"
#include "accel/tree/sphere_tree.h"
#include "equivalence.h"
#include "equivalence_scenes.h"
#include "render/camera.h"
#include "render/tracer.h"
#include "scenes/random.h"

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct namedScene {
    char const* name;
    std::function<scene()> make;
};

void PrintTo(namedScene const& n, std::ostream* out) { *out << n.name; }

class Equivalence : public testing::TestWithParam<std::tuple<namedScene, char const*>> {};

void expectNoMismatch(tally const& t, char const* what) {
    EXPECT_EQ(t.mismatches, 0) << what << ": first mismatch: " << t.first;
    EXPECT_GT(t.rays, 0) << what;
}

TEST_P(Equivalence, EveryRayOfEveryPixel) {
    auto const& [named, name] = GetParam();
    kernelSet const* set = kernelsNamed(name);
    if (set == nullptr) {
        GTEST_SKIP() << "this CPU does not run the " << name << " kernels";
    }
    scene const s = named.make();
    builtIndex built = buildIndex(s, *set);
    tally t;
    compareImage(built, t);
    expectNoMismatch(t, named.name);
}

// The tree's shape, which the walk relies on: every distinct bounded sphere
// in exactly one leaf, each inside the float box (centre, half sizes, their
// sum, largest radius) of every node above it, in exact arithmetic; leaves
// no larger than leafSize; the depth within what the walk's stack is sized
// for.
struct treeCheck {
    sphereTree const& tree;
    std::vector<int> seen;  // how often each leaf position is reached
    int deepest = 0;
    std::string first;  // the first fault

    void fault(std::string const& what) {
        if (first.empty()) {
            first = what;
        }
    }
};

using wide = long double;

// Whether the sphere lies in child k of n, as the box test takes the box.
template <unsigned width>
bool holds(wideNode<width> const& n, unsigned k, sphere const& b) {
    wide const r = std::fabs(static_cast<wide>(b.radius));
    wide const centre[3] = {b.center.x, b.center.y, b.center.z};
    wide halves = 0.0L;
    for (int a = 0; a < 3; ++a) {
        wide const half = n.half[a][k];
        halves += half;
        if (std::fabs(centre[a] - static_cast<wide>(n.mid[a][k])) + r > half) {
            return false;
        }
    }
    return halves <= static_cast<wide>(n.halfSum[k]) && r <= static_cast<wide>(n.radius[k]);
}

// Checks the subtree of node at, below the boxes (node, child) of its
// ancestors, and every leaf in it.
template <unsigned width>
void checkNode(treeCheck& c, std::vector<wideNode<width>> const& nodes, std::uint32_t at,
               std::vector<std::pair<std::uint32_t, unsigned>>& boxes) {
    c.deepest = std::max(c.deepest, static_cast<int>(boxes.size()) + 1);
    wideNode<width> const& n = nodes[at];
    if (n.used == 0 || n.used > width) {
        c.fault("node " + std::to_string(at) + " uses " + std::to_string(n.used) + " children");
        return;
    }
    for (unsigned k = 0; k < n.used; ++k) {
        boxes.emplace_back(at, k);
        if (n.count[k] == 0) {
            if (n.child[k] >= nodes.size() || n.child[k] <= at) {
                c.fault("node " + std::to_string(at) + " points to node " + std::to_string(n.child[k]));
            } else {
                checkNode(c, nodes, n.child[k], boxes);
            }
        } else if (n.count[k] > leafSize || n.child[k] + n.count[k] > c.tree.leafSpheres.size()) {
            c.fault("a leaf of " + std::to_string(n.count[k]) + " at " + std::to_string(n.child[k]));
        } else {
            for (std::uint32_t p = n.child[k]; p < n.child[k] + n.count[k]; ++p) {
                ++c.seen[p];
                for (auto const& [node, child] : boxes) {
                    if (!holds(nodes[node], child, c.tree.leafSpheres[p])) {
                        c.fault("sphere " + std::to_string(c.tree.leafIds[p]) + " is outside child " +
                                std::to_string(child) + " of node " + std::to_string(node));
                    }
                }
            }
        }
        boxes.pop_back();
    }
}

TEST_P(Equivalence, TreeHoldsEveryDistinctSphereOnceInsideEveryBoxAboveIt) {
    auto const& [named, name] = GetParam();
    kernelSet const* set = kernelsNamed(name);
    if (set == nullptr) {
        GTEST_SKIP() << "this CPU does not run the " << name << " kernels";
    }
    scene const s = named.make();
    sphereTree const tree = buildTree(s, set->width);
    ASSERT_EQ(tree.width, set->width);
    treeCheck c{tree, std::vector<int>(tree.leafSpheres.size(), 0), 0, {}};
    std::vector<std::pair<std::uint32_t, unsigned>> boxes;
    if (set->width == 4) {
        ASSERT_TRUE(tree.nodes8.empty());
        if (!tree.nodes4.empty()) {
            checkNode(c, tree.nodes4, 0, boxes);
        }
    } else {
        ASSERT_TRUE(tree.nodes4.empty());
        if (!tree.nodes8.empty()) {
            checkNode(c, tree.nodes8, 0, boxes);
        }
    }
    EXPECT_EQ(c.first, "");
    EXPECT_EQ(std::count(c.seen.begin(), c.seen.end(), 1), static_cast<long>(c.seen.size()))
        << "a leaf position reached other than once";
    EXPECT_LE(c.deepest, binaryLevels);
    // The leaves hold copies of the first of each group of bit-identical
    // bounded spheres, each once; the rest of those firsts are unbounded.
    std::vector<int> held(s.spheres.size(), 0);
    for (std::size_t p = 0; p < tree.leafIds.size(); ++p) {
        ASSERT_LT(tree.leafIds[p], s.spheres.size());
        sphere const& b = s.spheres[tree.leafIds[p]];
        EXPECT_EQ(std::memcmp(&b, &tree.leafSpheres[p], sizeof b), 0);
        EXPECT_TRUE(boundable(b));
        ++held[tree.leafIds[p]];
    }
    for (unsigned i : tree.unbounded) {
        ++held[i];
    }
    for (unsigned i = 0; i < s.spheres.size(); ++i) {
        bool first = true;
        for (unsigned k = 0; k < i && first; ++k) {
            first = std::memcmp(&s.spheres[k].center, &s.spheres[i].center, sizeof(point)) != 0 ||
                    std::memcmp(&s.spheres[k].radius, &s.spheres[i].radius, sizeof(float)) != 0;
        }
        EXPECT_EQ(held[i], first ? 1 : 0) << "sphere " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Adversarial, Equivalence,
    testing::Combine(testing::Values(namedScene{"tiny", tinyOnTheGrid}, namedScene{"duplicates", duplicates},
                                     namedScene{"far", farAway}, namedScene{"huge", hugeAndNaN},
                                     namedScene{"mirrors", [] { return mirrors(7); }}, namedScene{"grazing", grazing},
                                     namedScene{"cluster", cluster}, namedScene{"collinear", collinear},
                                     namedScene{"apart", apart}, namedScene{"unbounded", unboundedOnly},
                                     namedScene{"crowd", [] { return crowded(17, 2500); }},
                                     namedScene{"stacked", stacked},
                                     // Fewer disks than rows, and more.
                                     namedScene{"edgesTall", [] { return edges(12, 150, 100); }},
                                     namedScene{"edgesWide", [] { return edges(150, 12, 100); }}),
                     testing::ValuesIn(everyKernelName())),
    [](testing::TestParamInfo<std::tuple<namedScene, char const*>> const& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    });

TEST(Equivalence, SeededRandomScenes) {
    tally t;
    int const scenes = 12 * testScale();
    for (int seed = 0; seed < scenes; ++seed) {
        scene const s = randomScene(seed);
        scene const m = mirrors(seed);
        scene const c = crowded(seed, 1500 + 300 * (seed % 5));
        for (kernelSet const* set : kernelsHere()) {
            bool const packets = ownPackets(*set);
            builtIndex index = buildIndex(s, *set);
            compareImage(index, t, packets);
            if (seed % 3 == 0) {
                builtIndex mirrored = buildIndex(m, *set);
                compareImage(mirrored, t, packets);
            }
            if (seed % 6 == 1) {
                builtIndex crowded = buildIndex(c, *set);
                compareImage(crowded, t, packets);
            }
        }
    }
    expectNoMismatch(t, "random scenes");
    std::printf("compared %lld rays\n", static_cast<long long>(t.rays));
}

// Rays no pixel would cast: along the axes from starts on the faces of the
// sphere boxes (where 0 * inf would break a slab test), and in random
// directions a few ulps from unit length, as reflected rays are.
void expectRaysFromBoxFacesAsTheScans(sphereIndex const& index, splitmix& g) {
    scene const& s = index.world;
    tally t;
    vecteur const axes[] = {{1.0f, 0.0f, 0.0f},  {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                            {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, -1.0f}};
    for (sphere const& one : s.spheres) {
        point const c = one.center;
        float const r = one.radius;
        point const faces[] = {{c.x + r, c.y, c.z - 100.0f}, {c.x - r, c.y, c.z + 100.0f}, {c.x, c.y + r, c.z - 50.0f},
                               {c.x + r, c.y + r, c.z},      {c.x - 200.0f, c.y, c.z + r}, {c.x, c.y - 30.0f, c.z - r}};
        for (point const& p : faces) {
            for (vecteur const& a : axes) {
                compareRay(index, {p, a}, uniform(g, 1.0f, 400.0f), t);
            }
        }
    }
    int const rays = 20000 * testScale();
    for (int k = 0; k < rays; ++k) {
        point const start{uniform(g, -20.0f, 100.0f), uniform(g, -20.0f, 80.0f), uniform(g, -100.0f, 100.0f)};
        vecteur d{uniform(g, -1.0f, 1.0f), uniform(g, -1.0f, 1.0f), uniform(g, -1.0f, 1.0f)};
        if (k % 5 == 0) {
            d.x = 0.0f;  // a zero component with a skewed rest
        }
        float const length = std::sqrt(d * d);
        if (!(length > 0.0f)) {
            continue;
        }
        d = (1.0f / length) * d;
        // Up to about 40 ulps off unit length, as after ten bounces.
        float const skew = 1.0f + static_cast<float>(below(g, 81) - 40) * 5.96e-8f;
        d = skew * d;
        compareRay(index, {start, d}, uniform(g, 0.05f, 300.0f), t);
    }
    expectNoMismatch(t, index.kernels.name);
}

TEST(Equivalence, RaysFromBoxFacesAndSkewedDirections) {
    scene const s = randomScene(5);
    for (kernelSet const* set : kernelsHere()) {
        splitmix g{99};
        builtIndex const built = buildIndex(s, *set);
        expectRaysFromBoxFacesAsTheScans(built.index, g);
    }
}

// A point on the sphere's surface in a random direction, and a random unit
// direction, as the tracer forms them in float.
point onSurface(sphere const& b, splitmix& g, vecteur& outward) {
    double c[3];
    inBall(g, c);
    vecteur n{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    n = (1.0f / std::sqrt(n * n)) * n;
    outward = n;
    return b.center + b.radius * n;
}

// What became of one list over the asks of the rays from its sphere: the ask
// it was made on (0 when it still waits).
struct listHistory {
    int madeOn = 0;
    bool waitedBlocked = false;    // a ray blocked while it waited
    bool waitedUnblocked = false;  // one not blocked while it waited
};

// Shadow rays from random points of sphere `from` facing light `lightIndex`
// and reflected rays from random points of it, each answered by the index
// and by the scans; the blocker a waiting shadow list keeps must block the
// ray it was found on.
listHistory askList(sphereIndex& index, unsigned from, unsigned which, int rays, splitmix& g, tally& out) {
    scene const& s = index.world;
    sphere const& own = s.spheres[from];
    listEntry const* entry = listEntryOf(index, from, which);
    listHistory history;
    for (int k = 1; k <= rays; ++k) {
        vecteur n{};
        point const start = onSurface(own, g, n);
        bool const waiting = entry->state == listState::waiting;
        if (which < s.lights.size()) {
            vecteur const toLight = s.lights[which].pos - start;
            float const d = std::sqrt(toLight * toLight);
            ray const shadow{start, (1.0f / d) * toLight};
            bool const expected = scanShadow(s, shadow, d);
            ++out.rays;
            listOrigin origin = leaving(index, start, from);
            if (blockedOf(index, shadow, d, origin, which) != expected) {
                ++out.mismatches;
            }
            if (entry->state == listState::waiting && expected && entry->lastBlocker != noBlocker &&
                !blocks(s.spheres[entry->lastBlocker], shadow, d)) {
                ++out.mismatches;
            }
            history.waitedBlocked = history.waitedBlocked || (waiting && expected);
            history.waitedUnblocked = history.waitedUnblocked || (waiting && !expected);
        } else {
            float const along = n.z + n.z;
            ray const reflected{start, vecteur{0.0f, 0.0f, 1.0f} - along * n};
            float t = farLimit;
            int const expected = scanNearest(s, reflected, t);
            float got = farLimit;
            ++out.rays;
            listOrigin origin = leaving(index, start, from);
            if (nearestOf(index, reflected, got, origin) != expected || got != t) {
                ++out.mismatches;
            }
        }
        if (history.madeOn == 0 && entry->state != listState::waiting) {
            history.madeOn = k;
        }
    }
    return history;
}

// In a crowd a list waits for several rays and then is made; the answers
// are the scans' all along, and so are those of the tree and the kept
// blocker while the list waits.
void expectWaitingListsAsTheScans(scene const& s, kernelSet const& set) {
    builtIndex built = buildIndex(s, set);
    sphereIndex& index = built.index;
    splitmix g{5};
    tally t;
    ASSERT_TRUE(holdsLists(index.lists));
    auto const perSphere = static_cast<unsigned>(s.lights.size() + 1);
    std::vector<unsigned> const& order = index.tree.leafIds;
    // The first lists are made at once and tell the crowd from their length.
    std::size_t sphere = 0;
    for (; sphere < 16; ++sphere) {
        for (unsigned which = 0; which < perSphere; ++which) {
            EXPECT_EQ(askList(index, order[sphere], which, 1, g, t).madeOn, 1);
        }
    }
    ASSERT_GE(index.lists.collected, 64u);
    ASSERT_GT(index.lists.collectedMembers, 12u * index.lists.collected) << "not a crowd";
    int made = 0;
    int blockedWaiting = 0;
    int unblockedWaiting = 0;
    for (; sphere < 240; ++sphere) {
        for (unsigned which = 0; which < perSphere; ++which) {
            listHistory const h = askList(index, order[sphere], which, 12, g, t);
            EXPECT_NE(h.madeOn, 1) << "sphere " << order[sphere] << " list " << which;
            made += h.madeOn > 0 ? 1 : 0;
            blockedWaiting += h.waitedBlocked ? 1 : 0;
            unblockedWaiting += h.waitedUnblocked ? 1 : 0;
        }
    }
    expectNoMismatch(t, "lists in a crowd");
    // Both states were asked, and a waiting shadow list answered both ways.
    EXPECT_GT(made, 0);
    EXPECT_GT(blockedWaiting, 0);
    EXPECT_GT(unblockedWaiting, 0);
}

TEST(Equivalence, ListsThatWaitAnswerAsTheScansBeforeAndAfterTheyAreMade) {
    scene const s = crowded(23, 2500);
    for (kernelSet const* set : kernelsHere()) {
        SCOPED_TRACE(set->name);
        expectWaitingListsAsTheScans(s, *set);
    }
}

TEST(Equivalence, IndexedAndLiteralImagesHaveTheSameBytes) {
    for (scene s : {randomScene(41), mirrors(3), hugeAndNaN(), tinyOnTheGrid()}) {
        s.width *= 3;  // a wider image than the ray-by-ray cases, cheaply
        expectSameImageFiles(s, "equivalence");
    }
}

// A scene of plainSpheres spheres or fewer has its shadow and reflected
// rays answered by the plain scan, the others by the index.
TEST(Equivalence, FewSpheresOnEachSideOfThePassesByScanHaveTheLiteralBytes) {
    for (std::size_t n : {std::size_t{1}, std::size_t{3}, plainSpheres, plainSpheres + 1}) {
        SCOPED_TRACE(n);
        indexParts const parts = expectSameImageFiles(fewSpheres(n), "few");
        EXPECT_TRUE(parts.tree);
        EXPECT_EQ(parts.scannedPasses, n <= plainSpheres);
    }
}

// A scene whose pixels can ask at most 256 queries goes without the index: a
// pixel asks its view ray and a shadow ray for each light on each pass, for
// ten passes when a material reflects and one otherwise.
struct smallImage {
    char const* name;
    int width;
    int height;
    int lights;
    float reflection;  // of the first material; the others are matte
    bool indexed;
};

smallImage const smallImages[] = {
    {"six pixels, three lights, a mirror: 240 queries", 3, 2, 3, 1.0f, false},
    {"seven pixels: 280", 7, 1, 3, 1.0f, true},
    {"one light, matte: 128 pixels of 2", 16, 8, 1, 0.0f, false},
    {"129 pixels of 2", 129, 1, 1, 0.0f, true},
    {"no light, matte: 256 pixels of 1", 16, 16, 0, 0.0f, false},
    {"257 pixels of 1", 257, 1, 0, 0.0f, true},
    {"no light, a mirror: 25 pixels of 10", 5, 5, 0, 0.5f, false},
    {"26 pixels of 10", 26, 1, 0, 0.5f, true},
    {"negative reflection ends the path: 128 pixels of 2", 128, 1, 1, -0.5f, false},
    {"not a number ends it too", 128, 1, 1, nan, false},
    {"one pixel, 24 lights, a mirror: 250 queries", 1, 1, 24, 0.5f, false},
    {"one pixel, 25 lights: 260", 1, 1, 25, 0.5f, true},
};

TEST(Equivalence, SmallImagesOnEachSideOfThePlainScanHaveTheLiteralBytes) {
    for (smallImage const& c : smallImages) {
        SCOPED_TRACE(c.name);
        scene const s = smallCrowd(c.width, c.height, c.lights, c.reflection);
        EXPECT_EQ(expectSameImageFiles(s, "small").tree, c.indexed);
        if (c.indexed) {
            builtIndex built = buildIndex(s);
            tally t;
            compareImage(built, t);
            expectNoMismatch(t, c.name);
        }
    }
}

}  // namespace
