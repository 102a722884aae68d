#include "render/draw.h"

#include "accel/indexed_tracer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <vector>

#include "render/image_file.h"
#include "render/tga.h"
#include "render/tracer.h"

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

// 240 x 200: 144018 bytes, three chunks of the writer, the last one far
// larger than a stream buffer keeps back for the close. A mirror sphere
// reflects a lit one; the corners are black.
scene acrossChunks() {
    scene s;
    s.width = 240;
    s.height = 200;
    s.materials = {{1.0f, 0.5f, 0.25f, 0.5f}, {0.2f, 0.9f, 0.4f, 0.0f}};
    s.spheres = {{{80.0f, 100.0f, 0.0f}, 60.0f, 0}, {{180.0f, 100.0f, -20.0f}, 40.0f, 1}};
    s.lights = {{{0.0f, 200.0f, -200.0f}, 1.0f, 1.0f, 1.0f}, {{240.0f, 0.0f, -100.0f}, 0.5f, 0.5f, 0.5f}};
    return s;
}

// The file draw must write, from the definitions: the header, then for every
// pixel, bottom row first, the bytes of tracePixel's blue, green and red.
std::vector<int> expectedImage(scene const& s) {
    std::vector<int> bytes = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, s.width & 0xFF, s.width >> 8, s.height & 0xFF, s.height >> 8, 24, 0};
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            float red = 0.0f;
            float green = 0.0f;
            float blue = 0.0f;
            tracePixel(s, x, y, red, green, blue);
            bytes.push_back(channelByte(blue));
            bytes.push_back(channelByte(green));
            bytes.push_back(channelByte(red));
        }
    }
    return bytes;
}

TEST(AcrossChunks, SceneHasLitReflectedAndBlackPixels) {
    scene const s = acrossChunks();
    scene matte = s;
    matte.materials[0].reflection = 0.0f;
    std::vector<int> const image = expectedImage(s);
    std::vector<int> const unreflected = expectedImage(matte);
    ASSERT_GT(image.size(), 2u * 65536u);
    int black = 0;
    int lit = 0;
    int reflected = 0;
    for (std::size_t i = 18; i < image.size(); i += 3) {
        bool const isBlack = image[i] == 0 && image[i + 1] == 0 && image[i + 2] == 0;
        black += isBlack ? 1 : 0;
        lit += isBlack ? 0 : 1;
        bool const differs =
            image[i] != unreflected[i] || image[i + 1] != unreflected[i + 1] || image[i + 2] != unreflected[i + 2];
        reflected += differs ? 1 : 0;
    }
    EXPECT_GT(black, 1000);
    EXPECT_GT(lit, 1000);
    EXPECT_GT(reflected, 100);
}

using drawFunction = bool (*)(char*, scene const&, std::string&);

class Draw : public testing::TestWithParam<drawFunction> {
  protected:
    // One file per test and process: ctest runs them in parallel.
    std::string name = testing::TempDir() + fileName();
    static std::string fileName() {
        std::string text = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : text) {
            c = c == '/' ? '_' : c;
        }
        return "draw_test_" + text + "_" + std::to_string(getpid()) + ".tga";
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

TEST_P(Draw, ImageAcrossChunksIsTheTracedPixelsInOrder) {
    scene s = acrossChunks();
    std::string problem;
    ASSERT_TRUE(GetParam()(name.data(), s, problem));
    EXPECT_EQ(problem, "");
    std::vector<int> const written = bytesOf(name);
    std::vector<int> const expected = expectedImage(s);
    ASSERT_EQ(written.size(), expected.size());
    // The first differing byte, rather than a dump of 144018.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(written[i], expected[i]) << "byte " << i;
    }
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

    // The small image fails only when the stream is closed; the large one in
    // a chunk written long before.
    char full[] = "/dev/full";
    for (scene image : {onePixel(), acrossChunks()}) {
        SCOPED_TRACE(std::to_string(image.width) + " x " + std::to_string(image.height));
        problem.clear();
        EXPECT_FALSE(GetParam()(full, image, problem));
        EXPECT_EQ(problem, "cannot write the image: No space left on device");
    }
}

// The writer alone, given pixels long after a write failed: the chunk keeps
// room for each, and the first error is what the close reports. White
// pixels, so that a byte put past the chunk would push the fill count past it
// too.
TEST(ImageFile, TakesPixelsAfterAFailedWriteHarmlessly) {
    auto out = std::make_unique<imageFile>();
    char full[] = "/dev/full";
    std::string problem;
    ASSERT_TRUE(openImage(*out, full, 400, 300, problem));
    for (int pixel = 0; pixel < 400 * 300; ++pixel) {
        putPixel(*out, 1.0f, 1.0f, 1.0f);
        ASSERT_LE(out->used, out->chunk.size()) << "pixel " << pixel;
        if (pixel % 1000 == 0) {
            putBlack(*out, 70000);
            ASSERT_LE(out->used, out->chunk.size()) << "black run after pixel " << pixel;
        }
    }
    EXPECT_TRUE(out->failed);
    EXPECT_EQ(out->error, ENOSPC);
    EXPECT_FALSE(closeImage(*out, problem));
    EXPECT_EQ(problem, "cannot write the image: No space left on device");
}

INSTANTIATE_TEST_SUITE_P(BothTracers, Draw, testing::Values(draw, drawIndexed),
                         [](testing::TestParamInfo<drawFunction> const& info) {
                             return std::string(info.param == draw ? "Literal" : "Indexed");
                         });

}  // namespace
