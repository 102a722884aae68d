#include "render/tga.h"

#include <algorithm>

std::array<unsigned char, tgaHeaderSize> tgaHeader(int width, int height) {
    auto const low = [](int v) { return static_cast<unsigned char>(v & 0xFF); };
    auto const high = [](int v) { return static_cast<unsigned char>((v & 0xFF00) >> 8); };
    return {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, low(width), high(width), low(height), high(height), 24, 0};
}

unsigned char channelByte(float v) {
    // std::min keeps s when it equals the bound or is NaN.
    float const s = std::min(255.0f * v, 255.0f);
    // Negated so that NaN lands here too: the cast below is then defined.
    if (!(s >= -2147483648.0f)) {
        return 0;
    }
    auto const n = static_cast<std::int32_t>(s);
    return static_cast<unsigned char>(static_cast<std::uint32_t>(n) & 0xFFu);
}
