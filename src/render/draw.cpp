#include "render/draw.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "render/tga.h"
#include "render/tracer.h"

namespace {

std::string writeFailure(int error) {
    std::string text = "cannot write the image";
    if (error != 0) {
        text += ": ";
        text += std::strerror(error);
    }
    return text;
}

// Appends one byte through the stream's own buffer; on failure keeps errno.
bool put(std::streambuf& buf, unsigned char byte, int& error) {
    errno = 0;
    if (buf.sputc(static_cast<char>(byte)) == std::streambuf::traits_type::eof()) {
        error = errno;
        return false;
    }
    return true;
}

}  // namespace

bool draw(char* fileName, scene& s, std::string& problem, tracing /*how*/) {
    std::ofstream out(fileName, std::ios::out | std::ios::binary);
    if (out.fail()) {
        return false;
    }
    std::streambuf& buf = *out.rdbuf();
    int error = 0;
    bool written = true;
    for (unsigned char byte : tgaHeader(s.width, s.height)) {
        written = written && put(buf, byte, error);
    }
    // A failed write ends the render: tracing on would only waste time.
    for (int y = 0; y < s.height && written; ++y) {
        for (int x = 0; x < s.width && written; ++x) {
            float red = 0.0f;
            float green = 0.0f;
            float blue = 0.0f;
            tracePixel(s, x, y, red, green, blue);
            written = put(buf, channelByte(blue), error) && put(buf, channelByte(green), error) &&
                      put(buf, channelByte(red), error);
        }
    }
    // Closing flushes the rest; a full disk often shows only here.
    errno = 0;
    out.close();
    if (written && out.fail()) {
        error = errno;
        written = false;
    }
    if (!written) {
        problem = writeFailure(error);
    }
    return written;
}
