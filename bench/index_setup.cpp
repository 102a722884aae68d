// Times what the indexed program does before its first pixel, buildIndex:
// the tree, the view sweep and the list cache, on scene.txt in the current
// directory, best of a few runs (the first is as cold as the program's own).
// Its three parts are also timed alone, each best of as many runs. Prints
// one line of seconds, "setup=S tree=S sweep=S cache=S spheres=N".
//
// usage: index_setup [RUNS]   (default 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "accel/index_build.h"
#include "accel/kernel_set.h"
#include "accel/tree/build/build.h"
#include "scene/scene_file.h"

namespace {

using seconds = std::chrono::duration<double>;

struct setupTimes {
    double setup = 0.0;
    double tree = 0.0;
    double sweep = 0.0;
    double cache = 0.0;
};

setupTimes timeSetup(scene const& s) {
    setupTimes t;
    auto const start = std::chrono::steady_clock::now();
    {
        builtIndex const whole = buildIndex(s);
        t.setup = seconds(std::chrono::steady_clock::now() - start).count();
    }
    auto const again = std::chrono::steady_clock::now();
    sphereIndex index{s, chosenKernels(), buildTree(s, chosenKernels().width), {}};
    auto const built = std::chrono::steady_clock::now();
    viewSweep sweep;
    startSweep(sweep, s, index.tree);
    auto const swept = std::chrono::steady_clock::now();
    index.lists = makeCache(index.tree, s);
    auto const cached = std::chrono::steady_clock::now();
    t.tree = seconds(built - again).count();
    t.sweep = seconds(swept - built).count();
    t.cache = seconds(cached - swept).count();
    return t;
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
    setupTimes best = timeSetup(s);
    for (long k = 1; k < runs; ++k) {
        setupTimes const t = timeSetup(s);
        best.setup = std::min(best.setup, t.setup);
        best.tree = std::min(best.tree, t.tree);
        best.sweep = std::min(best.sweep, t.sweep);
        best.cache = std::min(best.cache, t.cache);
    }
    std::printf("setup=%.6f tree=%.6f sweep=%.6f cache=%.6f spheres=%zu\n", best.setup, best.tree, best.sweep,
                best.cache, s.spheres.size());
    return 0;
}
