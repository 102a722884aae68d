#include "render/draw.h"

#include "accel/indexed_draw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<int> bytesOf(std::string const& name) {
    std::ifstream in(name, std::ios::binary);
    std::vector<int> bytes;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        bytes.push_back(static_cast<unsigned char>(*it));
    }
    return bytes;
}

std::vector<int> const header3x2 = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};

// A 3 x 2 image in which only pixel (1, 0) meets a sphere: the sphere is so
// near the camera (distance 10) that rounding does not widen it, and the
// light is exactly 64 away along the normal, so the pixel's colour is the
// material's (1, 0.5, 0) and its bytes are 00 7F FF.
scene onePixel() {
    scene s;
    s.width = 3;
    s.height = 2;
    s.materials = {{1.0f, 0.5f, 0.0f, 0.0f}};
    s.spheres = {{{1.0f, 0.0f, -9990.0f}, 0.5f, 0}};
    s.lights = {{{1.0f, 0.0f, -10054.5f}, 1.0f, 1.0f, 1.0f}};
    return s;
}

using drawFunction = bool (*)(char*, scene&, std::string&);

class Draw : public testing::TestWithParam<drawFunction> {
  protected:
    // One file per test: ctest runs them in parallel.
    std::string name = testing::TempDir() + fileName();
    static std::string fileName() {
        std::string text = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : text) {
            c = c == '/' ? '_' : c;
        }
        return "draw_test_" + text + ".tga";
    }
    void TearDown() override { std::remove(name.c_str()); }
};

TEST_P(Draw, BottomRowFirstLeftToRightBlueGreenRed) {
    scene s = onePixel();
    std::string problem;
    ASSERT_TRUE(GetParam()(name.data(), s, problem));
    EXPECT_EQ(problem, "");
    std::vector<int> expected = header3x2;
    std::vector<int> const pixels = {0, 0, 0, 0x00, 0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), pixels.begin(), pixels.end());
    EXPECT_EQ(bytesOf(name), expected);
}

TEST_P(Draw, EmptySceneAndZeroSizes) {
    scene s;
    s.width = 2;
    s.height = 1;
    std::string problem;
    ASSERT_TRUE(GetParam()(name.data(), s, problem));
    EXPECT_EQ(bytesOf(name),
              (std::vector<int>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0}));
    for (auto [width, height] : {std::pair{0, 5}, std::pair{5, 0}}) {
        s.width = width;
        s.height = height;
        ASSERT_TRUE(GetParam()(name.data(), s, problem));
        EXPECT_EQ(bytesOf(name).size(), 18u);
    }
}

TEST_P(Draw, OpenFailureIsSilentWriteFailureIsExplained) {
    scene s = onePixel();
    std::string problem;
    char missing[] = "no-such-directory/test.tga";
    EXPECT_FALSE(GetParam()(missing, s, problem));
    EXPECT_EQ(problem, "");

    char full[] = "/dev/full";
    EXPECT_FALSE(GetParam()(full, s, problem));
    EXPECT_EQ(problem, "cannot write the image: No space left on device");
}

INSTANTIATE_TEST_SUITE_P(BothTracers, Draw, testing::Values(draw, drawIndexed),
                         [](testing::TestParamInfo<drawFunction> const& info) {
                             return info.param == draw ? "Literal" : "Indexed";
                         });

}  // namespace
