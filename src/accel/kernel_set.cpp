#include "accel/kernel_set.h"

#include <cstdlib>
#include <cstring>

#include "accel/simd/cpu_features.h"

// Defined in kernels/: one unit for each.
extern kernelSet const avx2Kernels;
extern kernelSet const pairKernels;
extern kernelSet const fourKernels;

namespace {

// A set, and whether this CPU runs it; fastest first.
struct kernelRow {
    kernelSet const* set;
    bool runs;
};

std::vector<kernelRow> kernelRows() {
    // The one place that asks the CPU.
    static bool const avx2 = cpuHasAvx2();
    return {{&avx2Kernels, avx2}, {&fourKernels, true}, {&pairKernels, true}};
}

}  // namespace

std::vector<kernelSet const*> kernelsHere() {
    std::vector<kernelSet const*> here;
    for (kernelRow const& row : kernelRows()) {
        if (row.runs) {
            here.push_back(row.set);
        }
    }
    return here;
}

kernelSet const& chosenKernels() {
#ifdef RAYTRACE_COUNT_QUERIES
    // The counting programs count the work of any set the CPU runs.
    if (char const* asked = std::getenv("RAYTRACE_KERNELS")) {
        if (kernelSet const* set = kernelsNamed(asked)) {
            return *set;
        }
    }
#endif
    static kernelSet const& fastest = *kernelsHere().front();
    return fastest;
}

kernelSet const* kernelsNamed(char const* name) {
    for (kernelSet const* set : kernelsHere()) {
        if (std::strcmp(set->name, name) == 0) {
            return set;
        }
    }
    return nullptr;
}
