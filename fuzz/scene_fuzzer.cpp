// Arbitrary bytes as a scene file, through the program's own path: reading
// and checking the scene, then rendering it, once with the indexed tracer and
// once with the plain scan. The two images must agree on every byte, and an
// accepted scene must give a whole image.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "accel/indexed_tracer.h"
#include "render/draw.h"
#include "scene/records.h"
#include "scene/scene_file.h"

namespace {

// Small enough that a count the machine could hold but the harness should not
// is refused like one it can't hold.
constexpr std::uint64_t memoryBudget = 16u << 20;

// One input stays fast: at most this many pixels, and this many pixel-sphere
// pairs for each light and the view ray.
constexpr std::int64_t maxPixels = 4096;
constexpr std::int64_t maxWork = 1 << 17;

std::string outputDir;

std::string contents(std::string const& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fail(char const* what) {
    std::fprintf(stderr, "scene_fuzzer: %s\n", what);
    __builtin_trap();
}

std::string render(scene const& s, bool (*drawImage)(char*, scene const&, std::string&), char const* name) {
    std::string file = outputDir + "/" + name;
    std::string problem;
    if (!drawImage(file.data(), s, problem)) {
        fail(problem.empty() ? "the image could not be opened" : problem.c_str());
    }
    return contents(file);
}

void removeOutput() {
    for (char const* name : {"indexed.tga", "literal.tga"}) {
        std::remove((outputDir + "/" + name).c_str());
    }
    rmdir(outputDir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    char const* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/scene-fuzzer-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("cannot create a directory for the images");
    }
    outputDir = pattern;
    std::atexit(removeOutput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<char const*>(data), size));
    scene s;
    if (!readScene(in, s, memoryBudget).empty()) {
        return 0;  // refused, as the program would
    }
    std::int64_t const pixels = std::int64_t{s.width} * s.height;
    auto const spheres = static_cast<std::int64_t>(s.spheres.size());
    auto const lights = static_cast<std::int64_t>(s.lights.size());
    if (pixels > maxPixels || (pixels + 1) * (spheres + 1) * (lights + 1) > maxWork) {
        return 0;
    }
    std::string const indexed = render(s, drawIndexed, "indexed.tga");
    std::string const literal = render(s, draw, "literal.tga");
    if (indexed.size() != 18 + 3 * static_cast<std::size_t>(pixels)) {
        fail("the image does not hold every pixel");
    }
    if (indexed != literal) {
        fail("the indexed tracer and the plain scan disagree");
    }
    return 0;
}
