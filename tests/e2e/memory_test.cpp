// The real program short of memory: whatever part of the index does not
// fit, the render goes on without it and writes the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "run_program.h"
#include "scenes/crowd.h"
#include "scenes/scene_text.h"

namespace {

// Small spheres, mirrors among them, over and around a 64 x 48 image; with
// 200000 of them the tree and its lists take tens of megabytes, the scene
// itself about four.
std::string crowdedScene(int width, int height, int spheres) {
    scene s;
    s.width = width;
    s.height = height;
    s.materials = {{0.9f, 0.4f, 0.3f, 0.5f}, {0.3f, 0.8f, 0.5f, 0.0f}};
    splitmix g{12345};
    addCrowd(g, {{-288.0f, -216.0f, -50.0f}, {352.0f, 264.0f, 50.0f}, 0.2f, 1.4f}, spheres, s);
    s.lights = {{{10.0f, 60.0f, -300.0f}, 0.7f, 0.7f, 0.7f}, {{50.0f, 40.0f, -150.0f}, 0.4f, 0.3f, 0.3f}};
    return sceneText(s);
}

TEST(ShortOfMemory, SameImageUnderEveryAddressSpaceLimit) {
    if (addressSanitizer || std::string(RAYTRACE_EMULATOR).size() > 0) {
        GTEST_SKIP() << "a sanitizer or an emulator reserves address space of its own";
    }
    tempDir dir;
    writeFile(dir.file("scene.txt"), crowdedScene(64, 48, 200000));
    runResult const free = runProgram(dir.path);
    ASSERT_EQ(free.status, 0) << free.err;
    std::string const expected = readFile(dir.file("test.tga"));
    ASSERT_EQ(expected.size(), 18u + 3u * 64u * 48u);
    // From room for everything down to room for little more than the tree.
    for (std::uint64_t megabytes : {48, 36}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MiB of address space");
        writeFile(dir.file("test.tga"), "");
        runResult const r = runCommand(dir.path, {RAYTRACE_BINARY}, keepUser, megabytes << 20u);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(readFile(dir.file("test.tga")) == expected);
    }
}

// The lowest limit under which the program still renders, found by falling
// from one with room for everything and halving the step at each limit too
// small: the same image, by the plain scan. A small image, so that the plain
// scan is quick, and 60000 spheres, so that the index is large beside the
// rest.
TEST(ShortOfMemory, LowestLimitThatRendersGoesWithoutTheIndex) {
    if (addressSanitizer || std::string(RAYTRACE_EMULATOR).size() > 0) {
        GTEST_SKIP() << "a sanitizer or an emulator reserves address space of its own";
    }
    constexpr int spheres = 60000;
    tempDir dir;
    writeFile(dir.file("scene.txt"), crowdedScene(8, 6, spheres));
    runResult const free = runProgram(dir.path);
    ASSERT_EQ(free.status, 0) << free.err;
    std::string const expected = readFile(dir.file("test.tga"));
    std::uint64_t lowest = std::uint64_t{48} << 20u;
    long peakAtLowest = free.peakKilobytes;
    for (std::uint64_t step = lowest / 3; step >= (std::uint64_t{256} << 10u); step /= 2) {
        while (step < lowest) {
            std::uint64_t const limit = lowest - step;
            SCOPED_TRACE(std::to_string(limit >> 10u) + " KiB of address space");
            writeFile(dir.file("test.tga"), "");
            runResult const r = runCommand(dir.path, {RAYTRACE_BINARY}, keepUser, limit);
            if (r.status != 0) {
                // Too little to hold the scene, or to load the program at all:
                // then it fails as well with no scene to read, where it would
                // say so and exit with 255. How a loader fails (127, or a
                // signal) depends on the size of the binary.
                bool const refused = r.status == 255 && r.err.find('\n') == r.err.size() - 1 &&
                                     (r.err.rfind("scene.txt: ", 0) == 0 || r.err.rfind("test.tga: ", 0) == 0);
                tempDir empty;
                bool const unloadable =
                    !refused && runCommand(empty.path, {RAYTRACE_BINARY}, keepUser, limit).status != 255;
                EXPECT_TRUE(refused || unloadable) << r.status << ' ' << r.err;
                break;
            }
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(readFile(dir.file("test.tga")) == expected);
            lowest = limit;
            peakAtLowest = r.peakKilobytes;
        }
    }
    // The tree alone holds a copy of every sphere, 20 bytes each, besides
    // the scene's own: the lowest run that rendered held less by more than
    // that.
    EXPECT_LT(peakAtLowest + spheres * 20 / 1024, free.peakKilobytes) << "lowest limit " << (lowest >> 10u) << " KiB";
}

}  // namespace
