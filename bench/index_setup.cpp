// Times what the indexed program does before its first pixel: the index's
// build and the view setup, on scene.txt in the current directory, best of a
// few runs (the first is as cold as the program's own). Prints one line of
// seconds, "setup=S tree=S view=S spheres=N", for the best run.
//
// usage: index_setup [RUNS]   (default 3)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "accel/indexed_tracer.h"
#include "scene/scene_file.h"

namespace {

using seconds = std::chrono::duration<double>;

struct setupTimes {
    double tree = 0.0;
    double view = 0.0;
};

setupTimes timeSetup(scene const& s) {
    auto const start = std::chrono::steady_clock::now();
    sphereIndex index{s, buildTree(s), {}};
    auto const built = std::chrono::steady_clock::now();
    viewRows rows;
    indexedTracer tracer{index, rows, {}};
    startTracer(tracer);
    auto const ready = std::chrono::steady_clock::now();
    return {seconds(built - start).count(), seconds(ready - built).count()};
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 3;
    if (argc == 2) {
        char* end = nullptr;
        runs = std::strtol(argv[1], &end, 10);
        if (*end != '\0') {
            runs = 0;
        }
    }
    if (argc > 2 || runs < 1 || runs > 1000) {
        std::fputs("usage: index_setup [RUNS]\n", stderr);
        return 2;
    }
    char sceneFile[] = "scene.txt";
    scene s;
    std::string problem;
    if (!init(sceneFile, s, problem) || !problem.empty()) {
        std::fprintf(stderr, "index_setup: scene.txt: %s\n", problem.empty() ? "cannot be read" : problem.c_str());
        return 2;
    }
    setupTimes best;
    for (long k = 0; k < runs; ++k) {
        setupTimes const t = timeSetup(s);
        if (k == 0 || t.tree + t.view < best.tree + best.view) {
            best = t;
        }
    }
    std::printf("setup=%.6f tree=%.6f view=%.6f spheres=%zu\n", best.tree + best.view, best.tree, best.view,
                s.spheres.size());
    return 0;
}
