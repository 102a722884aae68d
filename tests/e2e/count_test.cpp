// The counting programs: the queries they report, and that counting changes
// neither the image nor the counts from one tracer to the other.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

struct counted {
    char const* name;
    char const* scene;
    char const* line;
};

// 8 x 4 pixels; both spheres 100 or 10 units from the camera, so the roots
// are far from rounding trouble. A light in front lights every hit point, one
// behind none: one shadow ray for each first hit. A mirror sends each view
// ray back toward the camera, where nothing is: one reflected ray each.
counted const cases[] = {
    // Radius 50 around (4, 2) covers all 32 pixels; no reflection, no bounce.
    {"MatteSphereCoveringTheImage",
     "8 4 1 1 2\n"
     "1 1 1 0\n"
     "4 2 -9900 50 0\n"
     "4 2 -10100 1 1 1\n"
     "4 2 -9000 1 1 1\n",
     "queries=64 views=32 firsthits=32 shadows=32 bounces=0\n"},
    // Radius 1.5 around (4, 2) meets the 9 pixels within sqrt(2) of it; the
    // other 23 view rays miss and are still queries.
    {"SmallMirrorAmongMissedPixels",
     "8 4 1 1 2\n"
     "1 1 1 0.5\n"
     "4 2 -9990 1.5 0\n"
     "4 2 -10100 1 1 1\n"
     "4 2 -9000 1 1 1\n",
     "queries=50 views=32 firsthits=9 shadows=9 bounces=9\n"},
    // The matte sphere again, lit by two lights in front: one straight ahead,
    // at (4, 2, -10100), and one off to the right, at (204, 2, -10150),
    // behind a second sphere of radius 30 around (104, 2, -10050). That
    // sphere's disk starts at x = 74, so no view ray meets it: 32 first hits,
    // all on the first sphere, near z = -9950. Both lights are on the outer
    // side of every hit point (the normal's z is below -0.99, its x within
    // +-0.08, its y within +-0.04: 0.99 * 150 exceeds 0.08 * 4 + 0.04 * 2,
    // and 0.99 * 200 exceeds 0.08 * 204 + 0.04 * 2), so each hit point casts
    // two shadow rays: 64. The ray to the light on the right passes halfway
    // at about ((x + 204) / 2, (y + 2) / 2, -10050), within 3 units of the
    // second sphere's centre, so that sphere blocks all 32 of them; the ray
    // to the light ahead stays within 4 units of x = 4, far from it. Blocked
    // or not, a shadow ray cast is a query: 32 + 64 in all.
    {"OneLightBlockedOneNot",
     "8 4 1 2 2\n"
     "1 1 1 0\n"
     "4 2 -9900 50 0\n"
     "104 2 -10050 30 0\n"
     "4 2 -10100 1 1 1\n"
     "204 2 -10150 1 1 1\n",
     "queries=96 views=32 firsthits=32 shadows=64 bounces=0\n"},
};

// The first line, of queries; the index's work follows it
// (work_count_test.cpp).
std::string queriesLine(std::string const& err) { return err.substr(0, err.find('\n') + 1); }

std::string render(std::string const& sceneText, std::string const& program, std::string& err) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), sceneText);
    runResult const r = runProgram(dir.path, {}, program);
    EXPECT_EQ(r.status, 0) << program;
    EXPECT_EQ(r.out, "");
    err = r.err;
    return readFile(dir.file("test.tga"));
}

TEST(QueryCount, ViewShadowAndReflectedRays) {
    for (counted const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string plainErr;
        std::string const image = render(c.scene, RAYTRACE_BINARY, plainErr);
        EXPECT_EQ(plainErr, "");  // the normal program never counts
        for (char const* program : {RAYTRACE_COUNTING_BINARY, RAYTRACE_LITERAL_COUNTING_BINARY}) {
            std::string err;
            EXPECT_EQ(render(c.scene, program, err), image) << program;
            EXPECT_EQ(queriesLine(err), c.line) << program;
        }
    }
}

// Several mirrors lighting and reflecting one another: the two tracers make
// the same queries, as they must if the counts are the scene's.
TEST(QueryCount, SameForBothTracersOnTheShowcase) {
    std::string const text = readFile(std::string(EXAMPLES_DIR) + "/showcase/scene.txt");
    ASSERT_FALSE(text.empty());
    std::string indexedErr;
    std::string literalErr;
    std::string const indexed = render(text, RAYTRACE_COUNTING_BINARY, indexedErr);
    std::string const literal = render(text, RAYTRACE_LITERAL_COUNTING_BINARY, literalErr);
    EXPECT_EQ(indexed, literal);
    EXPECT_EQ(indexedErr.rfind("queries=", 0), 0u) << indexedErr;
    EXPECT_EQ(queriesLine(indexedErr), queriesLine(literalErr));
}

}  // namespace
