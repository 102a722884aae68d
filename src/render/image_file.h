#pragma once

#include <array>
#include <cstddef>
#include <fstream>
#include <string>

#include "render/tga.h"

// The image file as it is written: bytes collect in a fixed chunk, and each
// full chunk goes to the stream's buffer in one call. After the first failed
// write it drops whatever it is given, keeping that first error.
struct imageFile {
    std::ofstream stream;
    std::array<char, 65536> chunk{};
    std::size_t used = 0;
    bool failed = false;
    int error = 0;
};

// Opens the named file for writing, emptied, and puts the header; false when
// it can't be opened, with problem "out of memory" when that was why and
// left empty otherwise.
bool openImage(imageFile& out, char* fileName, int width, int height, std::string& problem);

// Writes the chunk's bytes to the file in one call and empties the chunk;
// the first write that fails marks the image failed, keeping its errno.
void flushChunk(imageFile& out);

inline void putPixel(imageFile& out, float red, float green, float blue) {
    if (out.chunk.size() - out.used < 3) {
        flushChunk(out);
    }
    out.chunk[out.used] = static_cast<char>(channelByte(blue));
    out.chunk[out.used + 1] = static_cast<char>(channelByte(green));
    out.chunk[out.used + 2] = static_cast<char>(channelByte(red));
    out.used += 3;
}

// Pixels 0 to n - 1 of the three arrays, as putPixel would put them one by
// one; where the chunk has room for all, written through one pointer (a
// char store might change the chunk's fields, as far as the compiler can
// tell, so each would read them again).
inline void putPixels(imageFile& out, float const* red, float const* green, float const* blue, std::size_t n) {
    if (out.chunk.size() - out.used < 3 * n) {
        for (std::size_t k = 0; k < n; ++k) {
            putPixel(out, red[k], green[k], blue[k]);
        }
        return;
    }
    char* const at = out.chunk.data() + out.used;
    for (std::size_t k = 0; k < n; ++k) {
        at[3 * k] = static_cast<char>(channelByte(blue[k]));
        at[3 * k + 1] = static_cast<char>(channelByte(green[k]));
        at[3 * k + 2] = static_cast<char>(channelByte(red[k]));
    }
    out.used += 3 * n;
}

// Black pixels: every channel is 0, and so is its byte.
void putBlack(imageFile& out, std::size_t pixels);

// Writes what is left and closes the file; false, with the reason in
// problem, when any write failed.
bool closeImage(imageFile& out, std::string& problem);
