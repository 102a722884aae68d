#include "run.h"

#include <new>

#include "render/query_count.h"
#include "scene/scene_file.h"

int runOnce(char* sceneFile, char* imageFile, drawFunction drawImage, std::ostream& err) {
    scene s;
    std::string problem;
    // Out of memory while reading or rendering: the handlers print fixed
    // text, which needs no memory of its own.
    bool opened = false;
    try {
        opened = init(sceneFile, s, problem);
    } catch (std::bad_alloc const&) {
        err << sceneFile << ": out of memory\n";
        return -1;
    }
    if (!problem.empty()) {
        err << sceneFile << ": " << problem << '\n';
        return -1;
    }
    if (!opened) {
        return -1;
    }
    try {
        if (!drawImage(imageFile, s, problem)) {
            if (!problem.empty()) {
                err << imageFile << ": " << problem << '\n';
            }
            return -1;
        }
    } catch (std::bad_alloc const&) {
        err << imageFile << ": out of memory\n";
        return -1;
    }
    reportQueries(s);
    return 0;
}
