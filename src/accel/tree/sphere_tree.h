#pragma once

#include <vector>

#include "accel/bounds.h"
#include "accel/tree/box_query.h"
#include "accel/tree/extent.h"
#include "accel/tree/node.h"
#include "scene/records.h"

// A bounding volume tree over the spheres that have bounds, four or eight
// children a node. Its walks answer the two questions of the plain scans,
// "nearest" and "any", with the same answers: every sphere it leaves out is
// one that hitSphere cannot accept on that ray.
struct sphereTree {
    std::vector<unsigned> unbounded;  // spheres without bounds: tested on every ray
    unsigned width = 4;               // children a node: which of the two node arrays is used
    std::vector<wideNode<4>> nodes4;  // nodes of a four-wide tree; [0] is the root
    std::vector<wideNode<8>> nodes8;  // those of an eight-wide one; both empty when no sphere has bounds
    std::vector<sphere> leafSpheres;  // copies of the bounded spheres, in leaf order
    std::vector<unsigned> leafIds;    // their indices in the scene
    float largestRadius = 0.0f;       // of every bounded sphere
    extent bounds = emptyExtent;      // the box of every bounded sphere
    // The pads of queries up to farLimit, one per pad class: most reflected
    // rays ask that far.
    queryPad farPads[padClasses] = {};
    bool farPadsReady = false;
};

// The nodes of a tree walked in lanes L, of width L::width.
template <typename L>
inline std::vector<wideNode<L::width>> const& nodesOf(sphereTree const& tree) {
    if constexpr (L::width == 4) {
        return tree.nodes4;
    } else {
        return tree.nodes8;
    }
}
