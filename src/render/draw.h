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
//   trace(tracer, x, y, red, green, blue): the colour tracePixel gives.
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
            float red = 0.0f;
            float green = 0.0f;
            float blue = 0.0f;
            trace(tracer, x, y, red, green, blue);
            putPixel(out, red, green, blue);
            ++x;
        }
    }
    return closeImage(out, problem);
}
