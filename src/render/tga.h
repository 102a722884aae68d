#pragma once

#include <array>
#include <cstdint>

constexpr std::size_t tgaHeaderSize = 18;

// Uncompressed 24-bit true-colour header, origin at the bottom left. Sizes
// are written low byte first whatever the host's byte order.
std::array<unsigned char, tgaHeaderSize> tgaHeader(int width, int height);

// Scales a channel by 255, clamps from above only, truncates toward zero and
// keeps the low byte; NaN and values below -2^31 give 0.
unsigned char channelByte(float v);
