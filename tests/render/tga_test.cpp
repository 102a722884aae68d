/*
 * Tests the two conversions that produce a TGA image's bytes: channelByte for one colour channel
 * and tgaHeader for the 18 bytes in front of the pixels. The channel cases run from a table of
 * inputs and expected bytes, and the header cases go through a helper that turns the result into a
 * vector of ints.
 */
#include "render/tga.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

// There is no clamp from below: 255 * -0.5 = -127.5 truncates to -127, whose low byte is 129,
// while 1.5 gives 382.5 and is held at 255.
struct channelCase {
    float value;
    int byte;
};

// 255 * v, clamped from above, truncated toward zero, low byte kept.
channelCase const channelCases[] = {
    {0.0f, 0},          {-0.0f, 0},  {0.1f, 25}, {0.5f, 127},  {0.999f, 254},
    {1.0f, 255},        {1.5f, 255}, {inf, 255}, {-0.003f, 0}, {-0.004f, 255},
    {-0.5f, 129},       {-1.0f, 1},  {-2.0f, 2}, {-inf, 0},    {std::numeric_limits<float>::quiet_NaN(), 0},
    {-8421504.0f, 128},  // 255 * v = -2147483520, the last value above -2^31: ...80 low byte
    {-8421505.0f, 0},    // 255 * v rounds to -2^31 exactly: low byte 0
    {-1.0e30f, 0},       // far below -2^31
};

TEST(ChannelByte, ConvertsEveryDocumentedValue) {
    for (channelCase const& c : channelCases) {
        EXPECT_EQ(channelByte(c.value), c.byte) << "value " << c.value;
    }
}

std::vector<int> header(int width, int height) {
    auto const bytes = tgaHeader(width, height);
    return {bytes.begin(), bytes.end()};
}

TEST(TgaHeader, TwoByOne) {
    EXPECT_EQ(header(2, 1), (std::vector<int>{0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0x02, 0x00, 0x01, 0x00, 0x18, 0x00}));
}

TEST(TgaHeader, SizesLowByteFirst) {
    struct sizeCase {
        int width, height;
        int b12, b13, b14, b15;
    };
    // Width fills bytes 12 and 13, height 14 and 15: 640 is 0x0280, stored as 80 02. 65535 is the
    // largest size two bytes can hold.
    sizeCase const cases[] = {
        {640, 480, 0x80, 0x02, 0xE0, 0x01},     {300, 1, 0x2C, 0x01, 0x01, 0x00}, {256, 0, 0x00, 0x01, 0x00, 0x00},
        {65535, 65535, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 7, 0x00, 0x00, 0x07, 0x00},
    };
    for (sizeCase const& c : cases) {
        std::vector<int> const h = header(c.width, c.height);
        EXPECT_EQ((std::vector<int>{h[12], h[13], h[14], h[15]}), (std::vector<int>{c.b12, c.b13, c.b14, c.b15}))
            << c.width << " x " << c.height;
    }
}

}  // namespace
