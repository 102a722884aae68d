#include <benchmark/benchmark.h>

#include <vector>

#include "accel/index_build.h"
#include "accel/kernel_set.h"
#include "accel/tree/build/build.h"
#include "geometry/intersect.h"
#include "render/passes.h"
#include "render/tracer.h"
#include "scenes/families.h"

namespace {

// A view ray straight at the sphere's centre, and one that passes beside it.
void hitSphereKernel(benchmark::State& state, float offset) {
    sphere const b{{160.0f, 120.0f, 50.0f}, 40.0f, 0};
    ray const r{{160.0f + offset, 120.0f, -10000.0f}, {0.0f, 0.0f, 1.0f}};
    for (auto _ : state) {
        // Hidden from the optimiser, so that the test is not hoisted out of
        // the loop now that it is inline.
        ray probe = r;
        sphere target = b;
        benchmark::DoNotOptimize(probe);
        benchmark::DoNotOptimize(target);
        float t = 20000.0f;
        benchmark::DoNotOptimize(hitSphere(probe, target, t));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK_CAPTURE(hitSphereKernel, hit, 0.0f);
BENCHMARK_CAPTURE(hitSphereKernel, miss, 100.0f);

struct pixel {
    int x, y;
};

// A fixed grid of 8 x 8 pixels over the image, hits and misses alike.
std::vector<pixel> samplePixels(scene const& s) {
    std::vector<pixel> pixels;
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            pixels.push_back({(2 * i + 1) * s.width / 16, (2 * j + 1) * s.height / 16});
        }
    }
    return pixels;
}

scene familyScene(char const* family) {
    scene s;
    makeScene(family, recipe{}, s);
    return s;
}

// The plain scan, the definition of every pixel.
void literalPixels(benchmark::State& state, char const* family) {
    scene const s = familyScene(family);
    std::vector<pixel> const pixels = samplePixels(s);
    for (auto _ : state) {
        for (pixel const& p : pixels) {
            float red = 0.0f;
            float green = 0.0f;
            float blue = 0.0f;
            tracePixel(s, p.x, p.y, red, green, blue);
            benchmark::DoNotOptimize(red);
            benchmark::DoNotOptimize(green);
            benchmark::DoNotOptimize(blue);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(pixels.size()));
}
BENCHMARK_CAPTURE(literalPixels, example, "example");
BENCHMARK_CAPTURE(literalPixels, sparse20, "sparse20");
BENCHMARK_CAPTURE(literalPixels, dense2000, "dense2000");

// The indexed tracer on the same scenes and pixels, so that its items per
// second compare directly with literalPixels. The first pass goes through
// the tree here rather than the row sweep the program uses.
void indexedPixels(benchmark::State& state, char const* family) {
    scene const s = familyScene(family);
    builtIndex made = buildIndex(s);
    sphereIndex& index = made.index;
    std::vector<pixel> const pixels = samplePixels(s);
    for (auto _ : state) {
        for (pixel const& p : pixels) {
            ray const view = viewRay(p.x, p.y);
            float t = farLimit;
            int const nearest = index.kernels.nearest(index.tree, s, view, t, -1, selfHitMargin);
            float red = 0.0f;
            float green = 0.0f;
            float blue = 0.0f;
            tracePasses(s, view, nearest, t, index, red, green, blue);
            benchmark::DoNotOptimize(red);
            benchmark::DoNotOptimize(green);
            benchmark::DoNotOptimize(blue);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(pixels.size()));
}
BENCHMARK_CAPTURE(indexedPixels, example, "example");
BENCHMARK_CAPTURE(indexedPixels, sparse20, "sparse20");
BENCHMARK_CAPTURE(indexedPixels, dense2000, "dense2000");

// Building the index, once per scene read.
void buildKernel(benchmark::State& state, char const* family) {
    scene const s = familyScene(family);
    for (auto _ : state) {
        sphereTree tree = buildTree(s, chosenKernels().width);
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK_CAPTURE(buildKernel, dense2000, "dense2000");

}  // namespace

BENCHMARK_MAIN();
