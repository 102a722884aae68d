#pragma once

#include <algorithm>
#include <string>

#include "render/image_file.h"
#include "render/tracer.h"
#include "scene/records.h"

// Writes the TGA image of s to the named file, bottom row first, each row
// left to right, tracing each pixel with tracePixel as it goes. False when
// the file can't be opened (problem left empty, or "out of memory" when that
// was why) or written (problem says why); a failed write ends the render at
// the end of its row.
bool draw(char* fileName, scene const& s, std::string& problem);

// The same with another tracer of the same pixels, which may also know
// where a row is black without tracing it:
//   startRow(tracer, y): once for each row, bottom up;
//   blackUntil(tracer, x): the first column from x on whose pixel may not be
//     black (x itself when it may not be), columns coming in order;
//   traceRun(tracer, x, y, count, red, green, blue): the colours tracePixel
//     gives pixels x to x + n - 1 of row y, for some n from 1 to
//     min(count, longestRun), n returned.
constexpr int longestRun = 8;

template <typename Tracer>
bool drawWith(char* fileName, scene const& s, std::string& problem, Tracer& tracer) {
    imageFile out;
    if (!openImage(out, fileName, s.width, s.height, problem)) {
        return false;
    }
    for (int y = 0; y < s.height && !out.failed; ++y) {
        startRow(tracer, y);
        int x = 0;
        while (x < s.width) {
            int const blackEnd = std::min(blackUntil(tracer, x), s.width);
            if (blackEnd > x) {
                putBlack(out, static_cast<std::size_t>(blackEnd - x));
                x = blackEnd;
                continue;
            }
            float red[longestRun];
            float green[longestRun];
            float blue[longestRun];
            int const traced = traceRun(tracer, x, y, s.width - x, red, green, blue);
            putPixels(out, red, green, blue, static_cast<std::size_t>(traced));
            x += traced;
        }
    }
    return closeImage(out, problem);
}
