#include "render/draw.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>

#include "render/indexed_tracer.h"
#include "render/scene_index.h"
#include "render/tga.h"
#include "render/tracer.h"
#include "render/view_rows.h"
#include "scene/checks.h"

namespace {

std::string writeFailure(int error) {
    std::string text = "cannot write the image";
    if (error != 0) {
        text += ": ";
        text += std::strerror(error);
    }
    return text;
}

// Collects bytes in a fixed chunk and hands each full chunk to the stream's
// buffer in one call; after the first failed write it takes nothing more.
struct chunkWriter {
    std::streambuf& buf;
    std::array<char, 65536> chunk{};
    std::size_t used = 0;
    bool failed = false;
    int error = 0;
};

void flush(chunkWriter& out) {
    if (out.failed || out.used == 0) {
        return;
    }
    errno = 0;
    auto const size = static_cast<std::streamsize>(out.used);
    if (out.buf.sputn(out.chunk.data(), size) != size) {
        out.error = errno;
        out.failed = true;
    }
    out.used = 0;
}

void putByte(chunkWriter& out, unsigned char byte) {
    if (out.used == out.chunk.size()) {
        flush(out);
    }
    out.chunk[out.used++] = static_cast<char>(byte);
}

void putPixel(chunkWriter& out, float red, float green, float blue) {
    if (out.chunk.size() - out.used < 3) {
        flush(out);
    }
    out.chunk[out.used] = static_cast<char>(channelByte(blue));
    out.chunk[out.used + 1] = static_cast<char>(channelByte(green));
    out.chunk[out.used + 2] = static_cast<char>(channelByte(red));
    out.used += 3;
}

// Black pixels: every channel is 0, and so is its byte.
void putBlack(chunkWriter& out, std::size_t pixels) {
    std::size_t bytes = 3 * pixels;
    while (bytes > 0 && !out.failed) {
        if (out.used == out.chunk.size()) {
            flush(out);
        }
        std::size_t const room = std::min(bytes, out.chunk.size() - out.used);
        std::memset(out.chunk.data() + out.used, 0, room);
        out.used += room;
        bytes -= room;
    }
}

void drawLiteral(scene const& s, chunkWriter& out) {
    for (int y = 0; y < s.height && !out.failed; ++y) {
        for (int x = 0; x < s.width; ++x) {
            float red = 0.0f;
            float green = 0.0f;
            float blue = 0.0f;
            tracePixel(s, x, y, red, green, blue);
            putPixel(out, red, green, blue);
        }
    }
}

// The index takes well under this per sphere (about 120 bytes measured).
constexpr std::uint64_t indexBytesPerSphere = 192;

// The index only saves time: a scene too large for its index in half the
// machine's memory, or one with no pixels to trace, goes without it.
bool worthIndexing(scene const& s) {
    return s.width > 0 && s.height > 0 && s.spheres.size() <= 2 * recordBudget() / indexBytesPerSphere;
}

// Row by row: pixels that no view disk covers are black without a test.
void drawIndexed(scene const& s, sceneIndex const& index, viewRows& rows, chunkWriter& out) {
    std::vector<span> open;
    for (int y = 0; y < s.height && !out.failed; ++y) {
        collectRow(rows, index, y, s.width);
        std::vector<span> const& spans = rows.spans;
        std::size_t next = 0;
        open.clear();
        int x = 0;
        while (x < s.width) {
            while (next < spans.size() && spans[next].first <= x) {
                open.push_back(spans[next++]);
            }
            open.erase(std::remove_if(open.begin(), open.end(), [x](span const& c) { return c.last < x; }), open.end());
            if (open.empty() && index.always.empty()) {
                int const until = next < spans.size() ? spans[next].first : s.width;
                putBlack(out, static_cast<std::size_t>(until - x));
                x = until;
                continue;
            }
            float t = 20000.0f;
            int const nearest = nearestOnView(s, index, viewRay(x, y), open.data(), open.size(), t);
            if (nearest == -1) {
                putBlack(out, 1);
            } else {
                float red = 0.0f;
                float green = 0.0f;
                float blue = 0.0f;
                traceFrom(s, index, x, y, nearest, t, red, green, blue);
                putPixel(out, red, green, blue);
            }
            ++x;
        }
    }
}

}  // namespace

bool draw(char* fileName, scene& s, std::string& problem, tracing how) {
    std::ofstream out(fileName, std::ios::out | std::ios::binary);
    if (out.fail()) {
        return false;
    }
    chunkWriter writer{*out.rdbuf()};
    for (unsigned char byte : tgaHeader(s.width, s.height)) {
        putByte(writer, byte);
    }
    // A failed write ends the render at the end of its row: tracing on would
    // only waste time.
    bool indexed = how == tracing::indexed && worthIndexing(s);
    sceneIndex index;
    viewRows rows;
    if (indexed) {
        // Short of memory, the plain scan gives the same bytes.
        try {
            index = buildIndex(s);
            startRows(rows, index);
        } catch (std::bad_alloc const&) {
            indexed = false;
        }
    }
    if (indexed) {
        drawIndexed(s, index, rows, writer);
    } else {
        drawLiteral(s, writer);
    }
    flush(writer);
    bool written = !writer.failed;
    int error = writer.error;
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
