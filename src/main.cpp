#include <iostream>
#include <string>

#include "accel/indexed_draw.h"
#include "render/draw.h"
#include "render/query_count.h"
#include "scene/records.h"
#include "scene/scene_file.h"

// The literal build traces every ray by the plain scan, for comparison and
// timing.
#ifdef RAYTRACE_LITERAL_SCAN
constexpr auto drawImage = draw;
#else
constexpr auto drawImage = drawIndexed;
#endif

int main(int /*argc*/, char** /*argv*/) {
    char sceneFile[] = "scene.txt";
    char imageFile[] = "test.tga";
    scene s;
    std::string problem;
    // A file that can't be opened is reported by the exit status alone.
    if (!init(sceneFile, s, problem)) {
        return -1;
    }
    if (!problem.empty()) {
        std::cerr << sceneFile << ": " << problem << '\n';
        return -1;
    }
    if (!drawImage(imageFile, s, problem)) {
        if (!problem.empty()) {
            std::cerr << imageFile << ": " << problem << '\n';
        }
        return -1;
    }
    reportQueries(s);
    return 0;
}
