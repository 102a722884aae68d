#include <iostream>
#include <string>

#include "render/draw.h"
#include "scene/records.h"
#include "scene/scene_file.h"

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
    if (!draw(imageFile, s, problem)) {
        if (!problem.empty()) {
            std::cerr << imageFile << ": " << problem << '\n';
        }
        return -1;
    }
    return 0;
}
