#include "scene/scene_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>

#include "scene/checks.h"
#include "scene/readers.h"

namespace {

char const* const leadingNames[] = {"the image width", "the image height", "the number of materials",
                                    "the number of spheres", "the number of lights"};

std::string printable(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
            c = '?';
        }
    }
    return text;
}

// Why the extraction of leading int `index` failed; fields holds what the
// reads stored, and starts where each read began (-1 when the stream can't
// tell).
std::string leadingFailure(std::istream& in, int const* fields, std::streampos const* starts, int index) {
    std::string const what = leadingNames[index];
    int const value = fields[index];
    if (value == INT_MAX || value == INT_MIN) {
        return what + " is out of range for an integer";
    }
    if (in.bad()) {
        std::string problem = "cannot read the file";
        if (errno != 0) {
            problem += std::string(": ") + std::strerror(errno);
        }
        return problem;
    }
    if (in.eof()) {
        return "the file ends before " + what +
               "; it must start with five integers: width, height and the numbers of materials, spheres and lights";
    }
    in.clear();
    std::string token;
    in.width(24);
    in >> token;
    // "1.5", "0x10": the int before stopped at its digits and left the rest
    // here, and is quoted as written ("-0x3", "+1.5"). Any other word glued
    // to an int ("320x240", "7a") is a word in place of the next one.
    bool const hexAfterZero = (token[0] == 'x' || token[0] == 'X') && index > 0 && fields[index - 1] == 0;
    if (index > 0 && (token[0] == '.' || token[0] == 'e' || token[0] == 'E' || hexAfterZero)) {
        std::string written = std::to_string(fields[index - 1]) + token;
        if (starts[index - 1] != std::streampos(-1) && in.seekg(starts[index - 1])) {
            in.width(24);
            in >> written;
        }
        return leadingNames[index - 1] + std::string(" must be an integer, found \"") + printable(written) + "\"";
    }
    return what + " must be an integer, found \"" + printable(token) + "\"";
}

// The five leading ints, stopping at the first that can't be read.
std::string readHeader(std::istream& in, sceneHeader& h) {
    int fields[5] = {};
    std::streampos starts[5] = {};
    for (int i = 0; i < 5; ++i) {
        starts[i] = in.tellg();
        if (!(in >> fields[i])) {
            return leadingFailure(in, fields, starts, i);
        }
    }
    h = {fields[0], fields[1], fields[2], fields[3], fields[4]};
    return {};
}

template <typename T>
void readRecords(numberScan& in, std::vector<T>& records) {
    for (T& record : records) {
        scan(in, record);
    }
}

}  // namespace

std::string readScene(std::istream& in, scene& s, std::uint64_t memoryBudget) {
    sceneHeader h;
    errno = 0;  // so that a read error can say why
    std::string problem = readHeader(in, h);
    if (problem.empty()) {
        problem = checkHeader(h, memoryBudget);
    }
    if (!problem.empty()) {
        return problem;
    }
    s.width = h.width;
    s.height = h.height;
    try {
        // Sized once, zero-filled, before any record is read.
        s.materials.resize(static_cast<std::size_t>(h.materials));
        s.spheres.resize(static_cast<std::size_t>(h.spheres));
        s.lights.resize(static_cast<std::size_t>(h.lights));
    } catch (std::bad_alloc const&) {
        s.materials = {};
        s.spheres = {};
        s.lights = {};
        return "cannot hold " + describeCounts(h) + ": out of memory";
    }
    // From here on a failed read just leaves the remaining fields zero.
    numberScan records{in.rdbuf(), !in.good(), {}};
    readRecords(records, s.materials);
    readRecords(records, s.spheres);
    readRecords(records, s.lights);
    return checkScene(s);
}

bool init(char* fileName, scene& s, std::string& problem) {
    errno = 0;
    std::ifstream in(fileName, std::ios::in);
    if (in.fail()) {
        // A file missing or forbidden goes unsaid; memory running out does not.
        if (errno == ENOMEM) {
            problem = "out of memory";
        }
        return false;
    }
    problem = readScene(in, s, recordBudget());
    return true;
}
