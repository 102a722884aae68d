/*
 * Turns bad numbers in a scene into a readable reason for refusing it, or an empty string when
 * nothing is wrong. checkHeader needs only the declared sizes and counts and compares the memory
 * they imply with a budget from its caller; recordBudget works one out from the machine.
 * checkScene needs the spheres and materials themselves, and reports the first sphere whose
 * material does not exist.
 */
#include "scene/checks.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int maxImageSide = 65535;  // the image header holds 16 bits

std::string gibibytes(std::uint64_t bytes) {
    char text[32];
    // The largest 64-bit count prints as 17179869184.0 GiB, 17 characters, so the buffer holds any
    // value.
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
    return text;
}

std::string sideProblem(char const* what, int value) {
    if (value >= 0 && value <= maxImageSide) {
        return {};
    }
    return std::string("the image ") + what + " " + std::to_string(value) + " is outside 0.." +
           std::to_string(maxImageSide);
}

// "1 sphere", "2 spheres", "0 spheres".
std::string counted(int count, char const* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string countProblem(char const* what, int value) {
    if (value >= 0) {
        return {};
    }
    return std::string("the number of ") + what + " is " + std::to_string(value) + "; it must be zero or more";
}

}  // namespace

std::string describeCounts(sceneHeader const& h) {
    return counted(h.materials, "material") + ", " + counted(h.spheres, "sphere") + " and " +
           counted(h.lights, "light");
}

std::uint64_t recordBytes(sceneHeader const& h) {
    // Counts are non-negative here, and three 31-bit counts times small
    // record sizes cannot overflow 64 bits.
    return static_cast<std::uint64_t>(h.materials) * sizeof(material) +
           static_cast<std::uint64_t>(h.spheres) * sizeof(sphere) +
           static_cast<std::uint64_t>(h.lights) * sizeof(light);
}

std::uint64_t recordBudget() {
    long const pages = sysconf(_SC_PHYS_PAGES);
    long const pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return UINT64_MAX;  // unknown: let the allocation itself decide
    }
    // Widened before multiplying, so a 32-bit long cannot overflow. With 4194304 pages of 4096
    // bytes, 16 GiB, the result is 4 GiB.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4;
}

std::string checkHeader(sceneHeader const& h, std::uint64_t memoryBudget) {
    // All five texts are built before the loop starts; the order of the list decides which problem
    // is reported.
    for (std::string problem :
         {sideProblem("width", h.width), sideProblem("height", h.height), countProblem("materials", h.materials),
          countProblem("spheres", h.spheres), countProblem("lights", h.lights)}) {
        if (!problem.empty()) {
            return problem;
        }
    }
    // Must follow the count checks: the cast in recordBytes would turn a count of -1 into 2^64 -
    // 1.
    std::uint64_t const bytes = recordBytes(h);
    if (bytes > memoryBudget) {
        return "cannot hold " + describeCounts(h) + ": they need " + gibibytes(bytes) + " of memory, more than the " +
               gibibytes(memoryBudget) + " allowed";
    }
    return {};
}

std::string checkScene(scene const& s) {
    std::size_t const count = s.materials.size();
    for (std::size_t i = 0; i < s.spheres.size(); ++i) {
        int const index = s.spheres[i].materialIndex;
        // The sign is tested before the cast, which would make a negative index huge. With 3
        // materials, 0 to 2 pass; with none, every index fails.
        if (index < 0 || static_cast<std::size_t>(index) >= count) {
            std::string const defined = count == 0   ? "no materials"
                                        : count == 1 ? "1 material"
                                                     : std::to_string(count) + " materials";
            return "sphere " + std::to_string(i) + " uses material " + std::to_string(index) +
                   ", but the scene defines " + defined;
        }
    }
    return {};
}
