#pragma once

#include <cstdint>

// Boxes side by side, width of them, so that one test covers them all: a
// node of the sphere tree. A child is either another node or a leaf of
// spheres. The tree is four wide where lanes hold four floats and eight wide
// where they hold eight.
template <unsigned width>
struct wideNode {
    float mid[3][width];         // centre of each box, per axis
    float half[3][width];        // half its size, rounded up
    float halfSum[width];        // the three halves added, rounded up
    float radius[width];         // the largest |radius| in the box
    std::uint32_t child[width];  // a node's index, or a leaf's first sphere
    std::uint32_t count[width];  // a leaf's number of spheres; 0 for a node
    std::uint32_t used;          // children 0 to used - 1 exist
    std::uint32_t present;       // bit k set for each child k that exists
};

// Spheres a leaf holds at most.
constexpr unsigned leafSize = 4;

// Past this depth the build halves each node at the median of its count.
constexpr int medianBelow = 24;
// Levels of the build's binary tree at most: the halvings below medianBelow
// bring 2^32 spheres down to a leaf within the rest.
constexpr int binaryLevels = medianBelow + 32;
static_assert((std::uint64_t{UINT32_MAX} >> (binaryLevels - medianBelow)) + 1 <= leafSize,
              "the median halvings must reach a leaf for any count of spheres");

// The walk's stack: a wide node gathers at least one binary level, and each
// node taken leaves at most width - 1 siblings waiting.
template <unsigned width>
constexpr int stackDepth = static_cast<int>(width - 1) * binaryLevels + 1;
