/*
 * Puts the same rays to the plain scan and to the index and records disagreements in a tally that
 * the caller owns. compareRay checks one ray; compareImage walks a whole scene, checks each
 * pixel's view ray, hands the path to followPixel and then compares the finished colours. The
 * scan's answers steer followPixel, so a wrong index answer is counted without sending later rays
 * astray. Nothing here resets the tally, so counts add up over calls.
 */
#include "equivalence.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "geometry/intersect.h"
#include "render/indexed_tracer.h"
#include "render/tracer.h"
#include "render/view_rows.h"

namespace {

// Unlike ==, this tells 0 from -0 and accepts a NaN that has the same bits.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string describe(ray const& r) {
    std::ostringstream text;
    // Nine significant digits are enough to restore a float exactly, so a reported ray can be
    // replayed.
    text.precision(9);
    text << "ray (" << r.start.x << ", " << r.start.y << ", " << r.start.z << ") dir (" << r.dir.x << ", " << r.dir.y
         << ", " << r.dir.z << ")";
    return text.str();
}

void note(tally& out, std::string const& what) {
    // The old count is tested, so only the first mismatch keeps its text.
    if (out.mismatches++ == 0) {
        out.first = what;
    }
}

void compareNearest(int expected, float expectedT, int got, float gotT, ray const& r, tally& out) {
    ++out.rays;
    // The distance counts on a miss too: both sides must then leave t at the limit they were
    // given.
    if (expected != got || !sameBits(expectedT, gotT)) {
        std::ostringstream text;
        text.precision(9);
        text << describe(r) << ": scan finds " << expected << " at " << expectedT << ", index " << got << " at "
             << gotT;
        note(out, text.str());
    }
}

// Only the index receives from and lit; they must not change the answer, because the scan decides
// without them.
void compareShadow(scene const& s, sceneIndex const& index, ray const& r, float distance, unsigned from, unsigned lit,
                   tally& out) {
    ++out.rays;
    bool const expected = scanShadow(s, r, distance);
    if (shadowed(s, index, r, distance, from, lit) != expected) {
        std::ostringstream text;
        text.precision(9);
        text << describe(r) << " to distance " << distance << ": scan says " << expected;
        note(out, text.str());
    }
}

// The geometry of tracePixel's passes after the first, driven by the scan.
void followPixel(scene const& s, sceneIndex const& index, ray current, int nearest, float t, tally& out) {
    float coef = 1.0f;
    for (int level = 1; nearest != -1; ++level) {
        sphere const& hitOne = s.spheres[static_cast<std::size_t>(nearest)];
        point const hit = current.start + t * current.dir;
        vecteur n = hit - hitOne.center;
        float const q = n * n;
        // A hit at the centre has no normal, and an index outside the materials must not reach the
        // read of reflection below.
        if (q == 0.0f || hitOne.materialIndex < 0 ||
            static_cast<std::size_t>(hitOne.materialIndex) >= s.materials.size()) {
            return;
        }
        n = (1.0f / std::sqrt(q)) * n;
        for (unsigned j = 0; j < s.lights.size(); ++j) {
            vecteur const toLight = s.lights[j].pos - hit;
            // A NaN product compares false here and so is not skipped, nor is a NaN distance
            // below.
            if (n * toLight <= 0.0f) {
                continue;
            }
            float const d = std::sqrt(toLight * toLight);
            if (d <= 0.0f) {
                continue;
            }
            compareShadow(s, index, {hit, (1.0f / d) * toLight}, d, static_cast<unsigned>(nearest), j, out);
        }
        coef = s.materials[static_cast<std::size_t>(hitOne.materialIndex)].reflection * coef;
        float const along = current.dir * n;
        float const m = along + along;
        // Mirrors the direction about n: (0, 0, 1) with n = (0, 0, -1) gives m = -2 and the new
        // direction (0, 0, -1).
        current = {hit, current.dir - m * n};
        // Written as a negation so that a NaN coef ends the path as well. Level 10 traces no
        // further ray, which leaves at most nine reflections.
        if (!(coef > 0.0f && level < 10)) {
            return;
        }
        t = 20000.0f;
        nearest = scanNearest(s, current, t);
        float gotT = 20000.0f;
        int const got = nearestHit(s, index, current, gotT);
        compareNearest(nearest, t, got, gotT, current, out);
    }
}

}  // namespace

void compareRay(scene const& s, sceneIndex const& index, ray const& r, float limit, tally& out) {
    float t = 20000.0f;
    int const expected = scanNearest(s, r, t);
    float gotT = 20000.0f;
    int const got = nearestHit(s, index, r, gotT);
    compareNearest(expected, t, got, gotT, r, out);
    compareShadow(s, index, r, limit, noSlot, 0, out);
}

void compareImage(scene const& s, sceneIndex const& index, tally& out) {
    viewRows rows;
    startRows(rows, index);
    std::vector<span> open;
    for (int y = 0; y < s.height; ++y) {
        // The spans belong to one row, so they are collected before any of its pixels; startRows
        // has to come once before the first row.
        collectRow(rows, index, y, s.width);
        for (int x = 0; x < s.width; ++x) {
            open.clear();
            for (span const& c : rows.spans) {
                // Both ends are inclusive: a span with first equal to last still covers one pixel.
                if (c.first <= x && x <= c.last) {
                    open.push_back(c);
                }
            }
            ray const view = viewRay(x, y);
            float t = 20000.0f;
            int const expected = scanNearest(s, view, t);
            float gotT = 20000.0f;
            int const got = nearestOnView(s, index, view, open.data(), open.size(), gotT);
            compareNearest(expected, t, got, gotT, view, out);
            followPixel(s, index, view, expected, t, out);

            float want[3];
            // Black stands when the index finds nothing, so tracePixel must then return exactly +0
            // in each channel.
            float have[3] = {0.0f, 0.0f, 0.0f};
            tracePixel(s, x, y, want[0], want[1], want[2]);
            if (got != -1) {
                traceFrom(s, index, x, y, got, gotT, have[0], have[1], have[2]);
            }
            if (std::memcmp(want, have, sizeof want) != 0) {
                note(out, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs from tracePixel");
            }
        }
    }
}

int testScale() {
    char const* text = std::getenv("RAYTRACE_TEST_SCALE");
    // atoi gives 0 for text without a leading number, so "abc", "0" and "-3" all end as 1.
    int const scale = text != nullptr ? std::atoi(text) : 1;
    return scale > 0 ? scale : 1;
}
