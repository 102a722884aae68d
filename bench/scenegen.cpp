/*
 * Writes a generated scene as text to standard output. The family name comes first, then flag and
 * value pairs gathered into one recipe, from which the scene is made and turned into text. The
 * scene is written only once every option has been accepted, so a refused command line leaves
 * standard output empty. Errors go to standard error with the usage, and the exit status is 2.
 */
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "scenes/families.h"
#include "scenes/scene_text.h"

namespace {

// Ten million spheres are about 400 MB of text; the same bounds every count.
constexpr unsigned long long maxCount = 10000000;

char const usage[] =
    "usage: scenegen FAMILY [--seed N] [--size WxH] [--rows N] [--spheres N] [--materials N]\n"
    "                [--lights N] > scene.txt\n"
    "  FAMILY      example | sparse20 | dense2000 | density | size | crowded | mixed\n"
    "  --seed      seed of the generator (default 1)\n"
    "  --size      image size, for density (default 320x240), size (default 256x256),\n"
    "              crowded (default 960x540) and mixed (default 96x64)\n"
    "  --rows      keep only the first N rows (the bottom of the image) of the same scene\n"
    "  --spheres   the number of spheres, for crowded (default 12500) and mixed (default 40)\n"
    "  --materials the number of materials, for mixed (default 6)\n"
    "  --lights    the number of lights, for mixed (default 3)\n";

bool parseNumber(char const* text, unsigned long long max, unsigned long long& value) {
    // strtoull itself would skip leading blanks and take a sign, wrapping "-1" to a huge value.
    // Asking for a digit first refuses those and the empty string.
    if (*text < '0' || *text > '9') {
        return false;
    }
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // refuse a good number.
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && value <= max;
}

bool parseSize(char const* text, int& width, int& height) {
    char const* const cross = std::strchr(text, 'x');
    if (cross == nullptr) {
        return false;
    }
    // The width is copied out because parseNumber wants its text to end after the digits.
    // "320x240" gives "320" and "240", while "1x2x3" leaves "2x3" for the height and is refused.
    std::string const w(text, cross);
    unsigned long long a = 0;
    unsigned long long b = 0;
    if (!parseNumber(w.c_str(), 65535, a) || !parseNumber(cross + 1, 65535, b) || a == 0 || b == 0) {
        return false;
    }
    width = static_cast<int>(a);
    height = static_cast<int>(b);
    return true;
}

int fail(std::string const& problem) {
    std::cerr << "scenegen: " << problem << '\n' << usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return fail("no family given");
    }
    std::string const family = argv[1];
    if (!knownFamily(family)) {
        return fail("unknown family \"" + family + "\"");
    }
    recipe o;
    for (int i = 2; i < argc; i += 2) {
        std::string const flag = argv[i];
        if (i + 1 >= argc) {
            return fail(flag + " needs a value");
        }
        char const* const value = argv[i + 1];
        unsigned long long number = 0;
        // Stays false for an unknown flag, which is then refused like a bad value.
        bool good = false;
        if (flag == "--seed") {
            good = parseNumber(value, UINT64_MAX, number);
            o.seed = number;
        } else if (flag == "--rows") {
            // The recipe's field is set even from a refused number, but the test of good below
            // returns before the recipe is used.
            good = parseNumber(value, 65535, number) && number > 0;
            o.rows = static_cast<int>(number);
        } else if (flag == "--spheres") {
            good = (family == "crowded" || family == "mixed") && parseNumber(value, maxCount, number) && number > 0;
            o.spheres = static_cast<int>(number);
        } else if (flag == "--materials" || flag == "--lights") {
            good = family == "mixed" && parseNumber(value, maxCount, number) && number > 0;
            (flag == "--materials" ? o.materials : o.lights) = static_cast<int>(number);
        } else if (flag == "--size") {
            good = sizedFamily(family) && parseSize(value, o.width, o.height);
        }
        if (!good) {
            return fail("bad option " + flag + " " + value + " for " + family);
        }
    }
    scene s;
    makeScene(family, o, s);
    std::string const text = sceneText(s);
    // fwrite may only fill the buffer, so the flush is what brings out a late failure such as a
    // full disk.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        return fail(std::string("cannot write the scene: ") + std::strerror(errno));
    }
    return 0;
}
