// The shape of the sphere tree, checked from outside the build: every
// distinct bounded sphere in exactly one leaf and no other sphere in any,
// every box on a sphere's path from the root holding the sphere with the
// radius its pad is taken for, and no walk deeper than its stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "accel/bounds.h"
#include "accel/kernel_set.h"
#include "accel/tree/box_query.h"
#include "accel/tree/build/build.h"
#include "accel/tree/ray_query.h"
#include "accel/tree/sphere_tree.h"
#include "geometry/intersect.h"
#include "render/camera.h"
#include "scenes/families.h"
#include "scenes/random.h"

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::array<std::uint32_t, 4> bitsOf(sphere const& one) {
    float const fields[4] = {one.center.x, one.center.y, one.center.z, one.radius};
    std::array<std::uint32_t, 4> bits{};
    std::memcpy(bits.data(), fields, sizeof fields);
    return bits;
}

// Where each sphere of the scene must end up, found the plain way.
struct expected {
    std::vector<bool> inLeaves;       // distinct and bounded
    std::vector<unsigned> unbounded;  // distinct and not bounded, in order
};

expected expectedOf(scene const& s) {
    expected e;
    std::map<std::array<std::uint32_t, 4>, unsigned> first;
    for (unsigned i = 0; i < s.spheres.size(); ++i) {
        bool const distinct = first.emplace(bitsOf(s.spheres[i]), i).second;
        bool const bounded = boundable(s.spheres[i]);
        e.inLeaves.push_back(distinct && bounded);
        if (distinct && !bounded) {
            e.unbounded.push_back(i);
        }
    }
    return e;
}

// One box of a node: its centre, half sizes and the radius of its pad.
struct box {
    double mid[3];
    double half[3];
    double radius;
};

bool holds(box const& b, sphere const& one) {
    double const c[3] = {one.center.x, one.center.y, one.center.z};
    double const r = std::fabs(static_cast<double>(one.radius));
    for (int a = 0; a < 3; ++a) {
        if (!(std::fabs(c[a] - b.mid[a]) + r <= b.half[a])) {
            return false;
        }
    }
    return r <= b.radius;
}

template <unsigned width>
struct walkState {
    sphereTree const& tree;
    std::vector<wideNode<width>> const& nodes;
    std::vector<int> leafVisits;  // per position of leafSpheres
    std::vector<int> nodeVisits;
    std::vector<box> path;  // the boxes from the root down
    int deepestStack = 0;
    std::string firstProblem;
};

template <typename Walk>
void problem(Walk& w, std::string const& what) {
    if (w.firstProblem.empty()) {
        w.firstProblem = what;
    }
}

template <typename Walk>
void checkLeaf(Walk& w, std::uint32_t first, std::uint32_t count) {
    if (count > leafSize || first + count > w.tree.leafSpheres.size()) {
        problem(w, "a leaf of " + std::to_string(count) + " from " + std::to_string(first));
        return;
    }
    for (std::uint32_t p = first; p < first + count; ++p) {
        ++w.leafVisits[p];
        for (box const& b : w.path) {
            if (!holds(b, w.tree.leafSpheres[p])) {
                problem(w, "sphere " + std::to_string(w.tree.leafIds[p]) + " outside a box on its path");
            }
        }
    }
}

// Visits node at with `waiting` entries on the walk's stack below it: the
// walk pops a node and pushes each child that is a node, then takes them in
// an order each ray decides, so any one of them may wait under the others.
template <unsigned width>
void visit(walkState<width>& w, std::uint32_t at, int waiting) {
    if (at >= w.nodes.size() || ++w.nodeVisits[at] > 1) {
        problem(w, "node " + std::to_string(at) + " missing or reached twice");
        return;
    }
    wideNode<width> const& n = w.nodes[at];
    if (n.used < 1 || n.used > width) {
        problem(w, "a node with " + std::to_string(n.used) + " children");
        return;
    }
    int nodes = 0;
    for (unsigned k = 0; k < n.used; ++k) {
        nodes += n.count[k] == 0 ? 1 : 0;
    }
    w.deepestStack = std::max(w.deepestStack, waiting + nodes);
    for (unsigned k = 0; k < n.used; ++k) {
        box b{};
        double halfSum = 0.0;
        for (int a = 0; a < 3; ++a) {
            b.mid[a] = n.mid[a][k];
            b.half[a] = n.half[a][k];
            halfSum += b.half[a];
        }
        b.radius = n.radius[k];
        if (!(halfSum <= static_cast<double>(n.halfSum[k]))) {
            problem(w, "a half sum below its halves");
        }
        w.path.push_back(b);
        if (n.count[k] > 0) {
            checkLeaf(w, n.child[k], n.count[k]);
        } else {
            visit(w, n.child[k], waiting + nodes - 1);
        }
        w.path.pop_back();
    }
}

// The walk of the nodes of one width.
template <unsigned width>
void checkNodes(sphereTree const& tree, std::vector<wideNode<width>> const& nodes, std::size_t bounded) {
    walkState<width> w{tree, nodes, std::vector<int>(bounded, 0), std::vector<int>(nodes.size(), 0), {}, 0, {}};
    visit(w, 0, 0);
    EXPECT_EQ(w.firstProblem, "");
    for (std::size_t p = 0; p < bounded; ++p) {
        EXPECT_EQ(w.leafVisits[p], 1) << "leaf position " << p << " (sphere " << tree.leafIds[p] << ")";
    }
    EXPECT_EQ(std::count(w.nodeVisits.begin(), w.nodeVisits.end(), 0), 0) << "nodes no walk reaches";
    EXPECT_LE(w.deepestStack, stackDepth<width>);
    // The nodes are counted before they are made and their vector reserved
    // for that count: one short, it would double while the tree is built,
    // holding every node made so far twice for a while; one over, a node's
    // room would go unused.
    EXPECT_EQ(nodes.capacity(), nodes.size()) << nodes.size() << " nodes of " << width;
}

void checkTree(scene const& s, unsigned width) {
    sphereTree const tree = buildTree(s, width);
    expected const e = expectedOf(s);
    EXPECT_EQ(tree.unbounded, e.unbounded);
    auto const bounded = static_cast<std::size_t>(std::count(e.inLeaves.begin(), e.inLeaves.end(), true));
    ASSERT_EQ(tree.leafSpheres.size(), bounded);
    ASSERT_EQ(tree.leafIds.size(), bounded);
    ASSERT_EQ(tree.nodes4.empty() && tree.nodes8.empty(), bounded == 0);
    std::vector<int> idSeen(s.spheres.size(), 0);
    for (std::size_t p = 0; p < bounded; ++p) {
        unsigned const id = tree.leafIds[p];
        ASSERT_LT(id, s.spheres.size());
        EXPECT_TRUE(e.inLeaves[id]) << "sphere " << id << " is a repeat or not bounded";
        EXPECT_EQ(bitsOf(tree.leafSpheres[p]), bitsOf(s.spheres[id])) << "the copy of sphere " << id;
        EXPECT_EQ(++idSeen[id], 1) << "sphere " << id << " copied twice";
        EXPECT_LE(std::fabs(s.spheres[id].radius), tree.largestRadius);
    }
    if (bounded == 0) {
        return;
    }
    if (width == 4) {
        checkNodes(tree, tree.nodes4, bounded);
    } else {
        checkNodes(tree, tree.nodes8, bounded);
    }
}

// Both widths of tree.
void checkTree(scene const& s) {
    for (unsigned width : {4u, 8u}) {
        SCOPED_TRACE(width == 4 ? "four wide" : "eight wide");
        checkTree(s, width);
    }
}

// Spheres of every kind the scene file allows: radius zero and negative,
// repeats of earlier spheres bit for bit, and spheres the bounds do not
// cover (too large, too far, not finite).
scene randomScene(std::uint64_t seed, int count) {
    splitmix g{seed};
    scene s;
    s.width = 64;
    s.height = 48;
    for (int i = 0; i < count; ++i) {
        int const kind = below(g, 20);
        if (kind == 0 && !s.spheres.empty()) {
            s.spheres.push_back(s.spheres[static_cast<std::size_t>(below(g, static_cast<int>(s.spheres.size())))]);
            continue;
        }
        sphere b{{uniform(g, -20.0f, 84.0f), uniform(g, -20.0f, 68.0f), uniform(g, -50.0f, 500.0f)},
                 uniform(g, -6.0f, 6.0f),
                 0};
        if (kind == 1) {
            b.radius = 0.0f;
        } else if (kind == 2) {
            b.radius = 2e4f;
        } else if (kind == 3) {
            b.center.x = oneIn(g, 2) ? 2e6f : nan;
        } else if (kind == 4) {
            b.center.z = inf;
        }
        s.spheres.push_back(b);
    }
    return s;
}

// The bench's crowd: centres over twice the image each way and deep in z.
scene crowdedScene(std::uint64_t seed, int count) {
    scene s;
    makeScene("crowded", {seed, 0, 0, 0, count}, s);
    return s;
}

// Spheres that give the cut nothing to compare: one centre for all, or
// centres on a line; and spheres each a quarter as far from the origin as
// the one before, where the cheapest cut peels off a sphere or two a level
// until the depth limit halves the rest.
scene oneCentre() {
    scene s;
    for (int i = 0; i < 300; ++i) {
        s.spheres.push_back({{5.0f, 5.0f, 5.0f}, 0.5f + 0.01f * static_cast<float>(i), 0});
    }
    return s;
}

scene onALine() {
    scene s;
    for (int i = 0; i < 300; ++i) {
        s.spheres.push_back({{0.25f * static_cast<float>(i), 3.0f, 7.0f}, 1.0f, 0});
    }
    return s;
}

scene shrinkingSteps() {
    scene s;
    float d = 1e5f;
    for (int i = 0; i < 60; ++i) {
        s.spheres.push_back({{d, d, d}, 0.01f * d, 0});
        d *= 0.25f;
    }
    return s;
}

// Groups of five spheres close together, far apart from each other: each
// group a node of two leaves, the smallest leaves a build makes.
scene groupsOfFive(int groups) {
    splitmix g{2};
    scene s;
    for (int k = 0; k < groups; ++k) {
        // A braced list draws left to right.
        point const c{uniform(g, 0.0f, 100.0f), uniform(g, 0.0f, 100.0f), uniform(g, 0.0f, 100.0f)};
        for (int j = 0; j < 5; ++j) {
            s.spheres.push_back({{c.x + 0.01f * static_cast<float>(j), c.y, c.z}, 0.001f, 0});
        }
    }
    return s;
}

// Spheres side by side: eight make a root of two leaves.
scene inARow(int count) {
    scene s;
    for (int i = 0; i < count; ++i) {
        s.spheres.push_back({{static_cast<float>(i), 0.0f, 0.0f}, 0.5f, 0});
    }
    return s;
}

scene noneBounded() {
    scene s;
    s.spheres = {{{0.0f, 0.0f, 0.0f}, 1e5f, 0}, {{nan, 0.0f, 0.0f}, 1.0f, 0}, {{0.0f, 0.0f, 0.0f}, 1e5f, 0}};
    return s;
}

TEST(SphereTree, HoldsEachDistinctBoundedSphereOnce) {
    struct namedScene {
        char const* name;
        std::function<scene()> make;
    };
    namedScene const scenes[] = {
        {"one sphere", [] { return randomScene(1, 1); }},
        {"five spheres", [] { return randomScene(2, 5); }},
        {"random 200", [] { return randomScene(3, 200); }},
        {"random 5000", [] { return randomScene(4, 5000); }},
        {"crowded 20000", [] { return crowdedScene(5, 20000); }},
        {"one centre", oneCentre},
        {"on a line", onALine},
        {"shrinking steps", shrinkingSteps},
        {"groups of five", [] { return groupsOfFive(2000); }},
        {"two leaves", [] { return inARow(8); }},
        {"none bounded", noneBounded},
        {"empty", [] { return scene{}; }},
    };
    for (namedScene const& one : scenes) {
        SCOPED_TRACE(one.name);
        checkTree(one.make());
    }
}

// A repeat keeps the earlier sphere; the same centre with another radius, or
// a radius of another sign or a zero of another sign, is no repeat.
TEST(SphereTree, KeepsTheFirstOfRepeatedSpheres) {
    scene s;
    sphere const a{{1.0f, 2.0f, 3.0f}, 1.5f, 0};
    sphere const b{{1.0f, 2.0f, 3.0f}, 0.0f, 1};
    s.spheres = {{{9.0f, 9.0f, 9.0f}, 1.0f, 0}, a, b, a, {{1.0f, 2.0f, 3.0f}, -1.5f, 2}, b,
                 {{1.0f, 2.0f, 3.0f}, -0.0f, 3}};
    s.spheres[3].materialIndex = 5;  // a repeat for all that
    sphereTree const tree = buildTree(s, chosenKernels().width);
    std::vector<unsigned> ids = tree.leafIds;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<unsigned>{0, 1, 2, 4, 6}));
    checkTree(s);
}

// A query up to farLimit takes the tree's pad of its class: no smaller, in
// any coefficient, than the pad made for that very ray, from starts inside
// the tree's box to the farthest a ray may start. Directions are stretched
// into each class of the table in turn.
TEST(SphereTree, QueriesUpToTheFarLimitArePaddedAtLeastAsTheirOwn) {
    sphereTree const tree = buildTree(randomScene(6, 300), chosenKernels().width);
    ASSERT_TRUE(tree.farPadsReady);
    double const stretches[] = {0.0, 9e-6, 9e-5, 9e-4};
    point const starts[] = {{0.0f, 0.0f, 0.0f}, {50.0f, -20.0f, 30.0f}, {-9e6f, 4e6f, 9e6f}};
    for (double stretch : stretches) {
        for (point const& start : starts) {
            ray const r{start, {static_cast<float>(std::sqrt(1.0 + stretch)), 0.0f, 0.0f}};
            SCOPED_TRACE(stretch);
            rayPad pad;
            boxQuery q;
            ASSERT_TRUE(rayQuery(tree, r, selfHitMargin, farLimit, pad, q));
            float const from[3] = {start.x, start.y, start.z};
            auto const largest = static_cast<double>(tree.largestRadius);
            queryPad const own = padOfQuery(pad, reachLimit(pad, static_cast<double>(farLimit), largest),
                                            farOf(from, tree.bounds), largest);
            EXPECT_GE(q.perFar, own.perFar);
            EXPECT_GE(q.slack, own.slack);
            EXPECT_GE(q.perRadius, own.perRadius);
            EXPECT_GE(q.constant, own.constant);
            EXPECT_GE(q.reach, own.reach);
        }
    }
}

}  // namespace
