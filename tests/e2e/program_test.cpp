// The real program, run as a user would: in a fresh directory, no arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "refusal.h"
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

TEST(Program, MissingSceneFileLeavesEverythingAlone) {
    tempDir dir;
    runResult r = runProgram(dir.path);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_FALSE(exists(dir.file("test.tga")));

    writeFile(dir.file("test.tga"), earlier);
    r = runProgram(dir.path);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(readFile(dir.file("test.tga")), earlier);
}

TEST(Program, ImageThatCannotBeOpenedIsStatus255) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), onePixelScene);
    ASSERT_EQ(mkdir(dir.file("test.tga").c_str(), 0755), 0);
    runResult const r = runProgram(dir.path);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out + r.err, "");
}

TEST(Program, FullDiskIsReported) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), onePixelScene);
    ASSERT_EQ(symlink("/dev/full", dir.file("test.tga").c_str()), 0);
    runResult const r = runProgram(dir.path);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "test.tga: cannot write the image: No space left on device\n");
}

refusal const refusals[] = {
    {"EmptyFile", "",
     "scene.txt: the file ends before the image width; it must start with five integers: width, height and the "
     "numbers of materials, spheres and lights\n",
     false},
    {"FewerThanFive", "320 240 1\n",
     "scene.txt: the file ends before the number of spheres; it must start with five integers: width, height and "
     "the numbers of materials, spheres and lights\n",
     false},
    {"WordAmongTheFive", "320 240 two 1 1\n", "scene.txt: the number of materials must be an integer, found \"two\"\n",
     false},
    {"NegativeCount", "320 240 1 -1 0\n", "scene.txt: the number of spheres is -1; it must be zero or more\n", false},
    {"CountTooLargeForMemory", "320 240 1 2147483647 0\n1 1 1 0\n",
     "scene.txt: cannot hold 1 materials, 2147483647 spheres and 0 lights: they need 40.0 GiB of memory, more than "
     "the ",
     true},
    {"MaterialIndexOutOfRange", "8 8 2 4 0\n0 0 0 0\n0 0 0 0\n0 0 0 1 0\n0 0 0 1 1\n0 0 0 1 1\n0 0 0 1 5\n",
     "scene.txt: sphere 3 uses material 5, but the scene defines 2 materials\n", false},
    {"NegativeMaterialIndex", "8 8 1 1 0\n0 0 0 0\n0 0 0 1 -1\n",
     "scene.txt: sphere 0 uses material -1, but the scene defines 1 material\n", false},
    {"SpheresWithoutMaterials", "8 8 0 2 0\n1 1 1 1 0\n",
     "scene.txt: sphere 0 uses material 0, but the scene defines no materials\n", false},
    {"WidthTooLarge", "65536 1 0 0 0\n", "scene.txt: the image width 65536 is outside 0..65535\n", false},
    {"NegativeHeight", "1 -1 0 0 0\n", "scene.txt: the image height -1 is outside 0..65535\n", false},
};

class Refusal : public testing::TestWithParam<refusal> {};

TEST_P(Refusal, OneLineOnStderrAndNoImageTouched) { expectRefusal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Scenes, Refusal, testing::ValuesIn(refusals),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
