// The least any run of the tracer does: start, read the image size from
// scene.txt and write an image of that size over an earlier test.tga, all
// black, through the program's own image writer. The benchmark times the
// tracer against it, so a ratio shows what tracing adds to that floor.
#include <cstddef>
#include <fstream>
#include <string>

#include "render/image_file.h"

int main() {
    char imageName[] = "test.tga";
    int width = 0;
    int height = 0;
    std::ifstream scene("scene.txt");
    if (!(scene >> width >> height) || width < 0 || height < 0) {
        return 2;
    }
    imageFile out;
    std::string problem;
    if (!openImage(out, imageName, width, height, problem)) {
        return 2;
    }
    putBlack(out, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return closeImage(out, problem) ? 0 : 2;
}
