// The real program, run as a user would: in a fresh directory, no arguments.
// Refusals and the file system around the program are in bad_input_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

std::string const earlier = "an earlier image that must keep its bytes";

std::string header(int width, int height) {
    return {0,
            0,
            2,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<char>(width & 0xFF),
            static_cast<char>(width >> 8),
            static_cast<char>(height & 0xFF),
            static_cast<char>(height >> 8),
            24,
            0};
}

// 3 x 2 with one lit pixel at column 1 of the bottom row, coloured exactly
// (1, 0.5, 0): a sphere 10 units from the camera, the light 64 units out
// along the normal.
char const* const onePixelScene =
    "3 2 1 1 1\n"
    "1 0.5 0 0\n"
    "1 0 -9990 0.5 0\n"
    "1 0 -10054.5 1 1 1\n";

std::string onePixelImage() {
    std::string image = header(3, 2) + std::string(18, '\0');
    image[18 + 3] = 0x00;
    image[18 + 4] = 0x7F;
    image[18 + 5] = static_cast<char>(0xFF);
    return image;
}

TEST(Program, RendersTheSceneIntoTestTga) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), onePixelScene);
    writeFile(dir.file("test.tga"), earlier);  // replaced, not appended to
    runResult const r = runProgram(dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir.file("test.tga")), onePixelImage());
}

TEST(Program, IgnoresItsArguments) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), onePixelScene);
    runResult const r = runProgram(dir.path, {"--help", "-o", "other.tga", "scene2.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(readFile(dir.file("test.tga")), onePixelImage());
    EXPECT_FALSE(exists(dir.file("other.tga")));
}

TEST(Program, ExampleSceneHeaderAndSize) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), readFile(std::string(EXAMPLES_DIR) + "/first/scene.txt"));
    ASSERT_EQ(runProgram(dir.path).status, 0);
    std::string const image = readFile(dir.file("test.tga"));
    ASSERT_EQ(image.size(), 18u + 3u * 320u * 240u);
    EXPECT_EQ(image.substr(0, 18), header(320, 240));
}

TEST(Program, ZeroSizeGivesTheHeaderAlone) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), "0 480 0 0 0");
    ASSERT_EQ(runProgram(dir.path).status, 0);
    EXPECT_EQ(readFile(dir.file("test.tga")), header(0, 480));
}

}  // namespace
