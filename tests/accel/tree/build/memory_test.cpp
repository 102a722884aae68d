// The memory of the tree's build: the wide nodes are counted before they are
// made and their vector reserved for that count, so that the build never
// grows it, which would copy every node made so far and, for a while, hold
// them twice.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "accel/tree/build/build.h"
#include "accel/tree/sphere_tree.h"

namespace {

float uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

// The bench's crowd on a small image: centres over twice the image each way
// and deep in z, radii 2 to 10.
scene crowd(int width, int height, int count) {
    std::mt19937 rng(1);
    scene s;
    s.width = width;
    s.height = height;
    auto const w = static_cast<float>(width);
    auto const h = static_cast<float>(height);
    for (int i = 0; i < count; ++i) {
        s.spheres.push_back(
            {{uniform(rng, -0.5f * w, 1.5f * w), uniform(rng, -0.5f * h, 1.5f * h), uniform(rng, -200.0f, 2000.0f)},
             uniform(rng, 2.0f, 10.0f),
             0});
    }
    return s;
}

// Groups of five spheres close together, far apart from each other: each
// group a node of two leaves, the smallest leaves a build makes.
scene groupsOfFive(int groups) {
    std::mt19937 rng(2);
    scene s;
    for (int g = 0; g < groups; ++g) {
        point const c{uniform(rng, 0.0f, 100.0f), uniform(rng, 0.0f, 100.0f), uniform(rng, 0.0f, 100.0f)};
        for (int k = 0; k < 5; ++k) {
            s.spheres.push_back({{c.x + 0.01f * static_cast<float>(k), c.y, c.z}, 0.001f, 0});
        }
    }
    return s;
}

// Spheres of every sort: repeats, and spheres the tree leaves to the scan.
scene mixed(int count) {
    std::mt19937 rng(3);
    scene s;
    for (int i = 0; i < count; ++i) {
        unsigned const kind = rng() % 10;
        if (kind == 0 && !s.spheres.empty()) {
            s.spheres.push_back(s.spheres[rng() % s.spheres.size()]);
        } else if (kind == 1) {
            s.spheres.push_back({{0.0f, 0.0f, 0.0f}, 2e4f, 0});
        } else {
            s.spheres.push_back({{uniform(rng, -50.0f, 50.0f), uniform(rng, -50.0f, 50.0f), uniform(rng, 0.0f, 500.0f)},
                                 uniform(rng, -3.0f, 3.0f),
                                 0});
        }
    }
    return s;
}

// Spheres each a quarter as far from the origin as the one before: the cut
// peels one off a level, and the nodes gather a level each.
scene shrinking() {
    scene s;
    float d = 1e5f;
    for (int i = 0; i < 60; ++i) {
        s.spheres.push_back({{d, d, d}, 0.01f * d, 0});
        d *= 0.25f;
    }
    return s;
}

scene spheres(int count) {
    scene s;
    for (int i = 0; i < count; ++i) {
        s.spheres.push_back({{static_cast<float>(i), 0.0f, 0.0f}, 0.5f, 0});
    }
    return s;
}

template <unsigned width>
void expectReservedExactly(std::vector<wideNode<width>> const& nodes) {
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.capacity(), nodes.size()) << nodes.size() << " nodes of " << width;
}

// A count one short would leave room for all the nodes but the last, and
// the vector would double to hold it; one too many would leave a node's
// room unused. The root alone, when it is a leaf, and a root of just two
// leaves included.
TEST(TreeMemory, WideNodesEndAtTheCapacityTheyWereGiven) {
    struct namedScene {
        char const* name;
        std::function<scene()> make;
    };
    namedScene const scenes[] = {
        {"crowd of 20000 over 320 x 180", [] { return crowd(320, 180, 20000); }},
        {"groups of five", [] { return groupsOfFive(2000); }},
        {"mixed 3000", [] { return mixed(3000); }},
        {"shrinking", shrinking},
        {"one sphere", [] { return spheres(1); }},
        {"two leaves", [] { return spheres(8); }},
    };
    for (namedScene const& one : scenes) {
        SCOPED_TRACE(one.name);
        scene const s = one.make();
        expectReservedExactly(buildTree(s, 4).nodes4);
        expectReservedExactly(buildTree(s, 8).nodes8);
    }
}

}  // namespace
