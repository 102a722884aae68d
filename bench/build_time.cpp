// Times the sphere tree's build alone on a generated scene, best of several
// runs, and prints the tree's shape and its expected walk cost (the boxes'
// areas over the root's, a node test costing one and a sphere test one), so
// that a faster build can be checked to give as good a tree.
//
// usage: build_time [FAMILY] [--spheres N] [--seed N] [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "accel/kernel_set.h"
#include "accel/tree/build/build.h"
#include "accel/tree/extent.h"
#include "accel/tree/sphere_tree.h"
#include "scenes/families.h"

namespace {

struct shape {
    std::size_t leaves = 0;
    std::size_t spheres = 0;
    int depth = 0;
    double cost = 0.0;
};

template <unsigned width>
double boxArea(wideNode<width> const& n, unsigned k) {
    double const x = static_cast<double>(n.half[0][k]);
    double const y = static_cast<double>(n.half[1][k]);
    double const z = static_cast<double>(n.half[2][k]);
    return x * y + y * z + z * x;
}

// Walks the tree from node at, reached with probability `reached` (its
// box's area over the root's).
template <unsigned width>
void measure(std::vector<wideNode<width>> const& nodes, std::uint32_t at, int depth, double reached, double rootArea,
             shape& out) {
    wideNode<width> const& n = nodes[at];
    out.cost += reached;
    out.depth = std::max(out.depth, depth);
    for (unsigned k = 0; k < n.used; ++k) {
        double const p = boxArea(n, k) / rootArea;
        if (n.count[k] > 0) {
            ++out.leaves;
            out.spheres += n.count[k];
            out.cost += p * n.count[k];
        } else {
            measure(nodes, n.child[k], depth + 1, p, rootArea, out);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string family = "crowded";
    recipe o;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--spheres") == 0 && i + 1 < argc) {
            o.spheres = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            o.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (knownFamily(argv[i])) {
            family = argv[i];
        } else {
            std::fprintf(stderr, "usage: build_time [FAMILY] [--spheres N] [--seed N] [--runs N]\n");
            return 2;
        }
    }
    scene s;
    makeScene(family, o, s);
    double best = 1e30;
    sphereTree tree;
    for (int r = 0; r < runs; ++r) {
        auto const start = std::chrono::steady_clock::now();
        tree = buildTree(s, chosenKernels().width);
        std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    shape out;
    // Half sizes against the root's whole sizes: a factor 4 on every area.
    double const quarter = area(tree.bounds) / 4.0;
    double const rootArea = quarter > 0.0 ? quarter : 1.0;
    if (!tree.nodes4.empty()) {
        measure(tree.nodes4, 0, 1, 1.0, rootArea, out);
    } else if (!tree.nodes8.empty()) {
        measure(tree.nodes8, 0, 1, 1.0, rootArea, out);
    }
    std::size_t const nodes = tree.nodes4.size() + tree.nodes8.size();
    std::printf(
        "%s, %zu spheres: build %.4f s (best of %d); %zu nodes, %zu leaves, %zu spheres in leaves, "
        "depth %d, cost %.3f\n",
        family.c_str(), s.spheres.size(), best, runs, nodes, out.leaves, out.spheres, out.depth, out.cost);
    return 0;
}
