#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines of `env` run as the tests run a program, with the test's own
// environment holding RAYTRACE_KERNELS=avx2 and RAYTRACE_TEST_KEPT=yes.
std::vector<std::string> environmentGiven(std::vector<std::string> const& changes) {
    setenv("RAYTRACE_KERNELS", "avx2", 1);
    setenv("RAYTRACE_TEST_KEPT", "yes", 1);
    tempDir dir;
    runResult const r = runCommand(dir.path, {"env"}, keepUser, 0, changes);
    unsetenv("RAYTRACE_KERNELS");
    unsetenv("RAYTRACE_TEST_KEPT");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

int timesIn(std::vector<std::string> const& lines, std::string const& prefix) {
    int times = 0;
    for (std::string const& line : lines) {
        times += line.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return times;
}

// A variable given replaces the test's own, once; the others pass as they
// are, and with nothing given the program gets the test's environment.
TEST(RunCommand, GivesTheTestsEnvironmentWithTheVariablesSet) {
    std::vector<std::string> const changed = environmentGiven({"RAYTRACE_KERNELS=four"});
    EXPECT_EQ(timesIn(changed, "RAYTRACE_KERNELS="), 1);
    EXPECT_EQ(timesIn(changed, "RAYTRACE_KERNELS=four"), 1);
    EXPECT_EQ(timesIn(changed, "RAYTRACE_TEST_KEPT=yes"), 1);
    std::vector<std::string> const kept = environmentGiven({});
    EXPECT_EQ(timesIn(kept, "RAYTRACE_KERNELS=avx2"), 1);
    EXPECT_EQ(timesIn(kept, "RAYTRACE_TEST_KEPT=yes"), 1);
}

}  // namespace
