#include <iostream>

#include "accel/indexed_tracer.h"
#include "render/draw.h"
#include "run.h"

// The literal build traces every ray by the plain scan, for comparison and
// timing.
#ifdef RAYTRACE_LITERAL_SCAN
constexpr drawFunction drawImage = draw;
#else
constexpr drawFunction drawImage = drawIndexed;
#endif

int main(int /*argc*/, char** /*argv*/) {
    char sceneFile[] = "scene.txt";
    char imageFile[] = "test.tga";
    return runOnce(sceneFile, imageFile, drawImage, std::cerr);
}
