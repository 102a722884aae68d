#include "render/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

bool openImage(imageFile& out, char* fileName, int width, int height, std::string& problem) {
    errno = 0;
    out.stream.open(fileName, std::ios::out | std::ios::binary);
    if (out.stream.fail()) {
        // A directory in the way or no permission goes unsaid; memory running
        // out does not.
        if (errno == ENOMEM) {
            problem = "out of memory";
        }
        return false;
    }
    for (unsigned char byte : tgaHeader(width, height)) {
        out.chunk[out.used++] = static_cast<char>(byte);
    }
    return true;
}

void flushChunk(imageFile& out) {
    if (!out.failed && out.used > 0) {
        errno = 0;
        auto const size = static_cast<std::streamsize>(out.used);
        if (out.stream.rdbuf()->sputn(out.chunk.data(), size) != size) {
            out.error = errno;
            out.failed = true;
        }
    }
    // Emptied even after a failure, so that the chunk always has room for the
    // next pixel, whoever goes on putting them.
    out.used = 0;
}

void putBlack(imageFile& out, std::size_t pixels) {
    std::size_t bytes = 3 * pixels;
    while (bytes > 0 && !out.failed) {
        if (out.used == out.chunk.size()) {
            flushChunk(out);
        }
        std::size_t const room = std::min(bytes, out.chunk.size() - out.used);
        std::memset(out.chunk.data() + out.used, 0, room);
        out.used += room;
        bytes -= room;
    }
}

bool closeImage(imageFile& out, std::string& problem) {
    flushChunk(out);
    bool written = !out.failed;
    int error = out.error;
    // Closing flushes the rest; a full disk often shows only here.
    errno = 0;
    out.stream.close();
    if (written && out.stream.fail()) {
        error = errno;
        written = false;
    }
    if (!written) {
        problem = "cannot write the image";
        if (error != 0) {
            problem += ": ";
            problem += std::strerror(error);
        }
    }
    return written;
}
