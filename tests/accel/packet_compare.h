#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "accel/indexed_tracer.h"
#include "accel/view/sweep.h"
#include "equivalence.h"
#include "render/draw.h"
#include "render/tracer.h"

inline std::string bitsOf(float f) {
    unsigned u = 0;
    std::memcpy(&u, &f, sizeof u);
    return std::to_string(u);
}

// The same bits, or both NaN: of two NaN operands an addition passes on the
// one the compiler put first, an order the language leaves open, and every
// NaN writes the byte 0.
inline bool samePixel(float const a[3], float const b[3]) {
    for (int c = 0; c < 3; ++c) {
        if (std::memcmp(&a[c], &b[c], sizeof a[c]) != 0 && !(std::isnan(a[c]) && std::isnan(b[c]))) {
            return false;
        }
    }
    return true;
}

// One sweep of the rows of s, each packet traced by traceRun, at most width
// pixels: packets start where the
// raster loop starts them (after each black run) or, with everyColumn, at
// every column, black ones included, so that every lane meets every column.
// Each pixel traced, and each one the tracer calls black, is compared with
// tracePixel's colours in expected, row by row.
inline void comparePacketRows(indexedTracer& tracer, int width, scene const& s, std::vector<float> const& expected,
                              bool everyColumn, std::string const& what, tally& out) {
    for (int y = 0; y < s.height; ++y) {
        startRow(tracer, y);
        int x = 0;
        while (x < s.width) {
            int const blackEnd = blackUntil(tracer, x);
            float got[3][longestRun] = {};
            int traced = blackEnd > x ? 1 : 0;
            if (traced == 0 || everyColumn) {
                traced = traceRun(tracer, x, y, s.width - x, got[0], got[1], got[2]);
            }
            ++out.rays;
            if (traced < 1 || traced > width || traced > s.width - x) {
                out.first = out.mismatches++ == 0 ? "a packet of " + std::to_string(traced) : out.first;
                return;
            }
            for (int k = 0; k < traced; ++k) {
                float const* want = &expected[3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) +
                                                   static_cast<std::size_t>(x + k))];
                float const have[3] = {got[0][k], got[1][k], got[2][k]};
                if (!samePixel(want, have) && out.mismatches++ == 0) {
                    out.first = "packet pixel (" + std::to_string(x + k) + ", " + std::to_string(y) + ") " + what +
                                " differs from tracePixel: " + bitsOf(have[0]) + " " + bitsOf(have[1]) + " " +
                                bitsOf(have[2]) + " for " + bitsOf(want[0]) + " " + bitsOf(want[1]) + " " +
                                bitsOf(want[2]);
                }
            }
            x += everyColumn ? 1 : traced;
        }
    }
}

// Every pixel of the index's scene as packets of its kernels, from a sweep
// of their own and from the tree alone, against tracePixel.
inline void comparePackets(sphereIndex& index, tally& out) {
    scene const& s = index.world;
    // tracePixel's colours, row by row, worked out once for every sweep.
    std::vector<float> expected;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            float want[3];
            tracePixel(s, x, y, want[0], want[1], want[2]);
            expected.insert(expected.end(), want, want + 3);
        }
    }
    std::string const lanes = std::string(index.kernels.name) + " kernels";
    for (bool everyColumn : {false, true}) {
        viewSweep sweep;
        startSweep(sweep, s, index.tree);
        indexedTracer swept{index, &sweep};
        indexedTracer walked{index};
        comparePacketRows(swept, static_cast<int>(index.kernels.width), s, expected, everyColumn,
                          "(swept, " + lanes + ")", out);
        comparePacketRows(walked, static_cast<int>(index.kernels.width), s, expected, everyColumn,
                          "(tree, " + lanes + ")", out);
    }
}
