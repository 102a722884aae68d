// The program on each kind of x86-64 CPU its dispatch chooses between,
// emulated by qemu-x86_64: without AVX, with AVX but not AVX2, and with AVX2.
// On each it must write the bytes its run on this machine writes. An
// eight-lane instruction reached on a CPU without it stops the program with
// SIGILL, which no run on this machine's own CPU can show. Skipped where
// qemu-x86_64 is not installed (apt-get install qemu-user), where the program
// is not an x86-64 one that runs natively here, and under AddressSanitizer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "scenes/families.h"
#include "scenes/scene_text.h"
#include "sha256.h"

namespace {

// An x86-64 build.
#if defined(__x86_64__)
constexpr bool x86Program = true;
#else
constexpr bool x86Program = false;
#endif

struct cpuModel {
    std::string name;      // qemu's name of the model
    std::string features;  // what the probe prints there
};

void PrintTo(cpuModel const& c, std::ostream* os) { *os << c.name; }

// A model for each answer the dispatch can get.
std::vector<cpuModel> const cpus = {
    {"Westmere", "avx=0 avx2=0\n"},
    {"SandyBridge", "avx=1 avx2=0\n"},
    {"Haswell", "avx=1 avx2=1\n"},
};

struct sceneCase {
    std::string name;
    std::string file;           // the scene file, or
    std::string (*generate)();  // the text of a generated scene
    std::string digest;         // of the image, where computed outside this program
    bool crowd = false;         // spheres enough that the tree answers the queries
};

// The digest a SHA256SUMS file lists for `file`, or "" when it lists none.
std::string listedDigest(std::string const& sums, std::string const& file) {
    std::ifstream in(sums);
    for (std::string digest, name; in >> digest >> name;) {
        if (name == file) {
            return digest;
        }
    }
    return "";
}

// The crowd of 2500 spheres the builds are compared on.
std::string compareCrowd() {
    recipe r;
    r.seed = 14;
    r.width = 64;
    r.height = 48;
    r.materials = 4;
    r.spheres = 2500;
    r.lights = 2;
    scene s;
    makeScene("mixed", r, s);
    return sceneText(s);
}

// The examples, and two crowds whose queries the tree answers: the reference
// scene of 600 spheres and the generated one of 2500 that the builds are
// compared on.
std::vector<sceneCase> const& scenes() {
    static std::vector<sceneCase> const cases = {
        {"first", EXAMPLES_DIR "/first/scene.txt", {}, listedDigest(EXPECTED_EXAMPLES, "first")},
        {"showcase", EXAMPLES_DIR "/showcase/scene.txt", {}, listedDigest(EXPECTED_EXAMPLES, "showcase")},
        {"large_6101",
         REFERENCE_DIR "/scenes/large-6101.txt",
         {},
         listedDigest(REFERENCE_DIR "/SHA256SUMS", "large-6101.txt"),
         true},
        {"crowd", "", compareCrowd, "", true},
    };
    return cases;
}

std::string sceneText(sceneCase const& c) { return c.generate == nullptr ? readFile(c.file) : c.generate(); }

// An executable file of that name in a directory of PATH, or "".
std::string onPath(std::string const& name) {
    char const* const path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string const file = (dir.empty() ? "." : dir) + "/" + name;
        if (access(file.c_str(), X_OK) == 0) {
            return file;
        }
    }
    return "";
}

// Why the program can't be run on emulated x86-64 CPUs here, or "".
std::string whyNotEmulated() {
    if (!x86Program) {
        return "the program is not an x86-64 program";
    }
    if (std::strlen(RAYTRACE_EMULATOR) != 0) {
        return "the program runs under " RAYTRACE_EMULATOR " already";
    }
    if (addressSanitizer) {
        return "a program built with AddressSanitizer does not run under qemu-user";
    }
    if (onPath("qemu-x86_64").empty()) {
        return "qemu-x86_64 is not installed (apt-get install qemu-user)";
    }
    return "";
}

std::vector<std::string> onCpu(cpuModel const& cpu, std::string const& program) {
    return {"qemu-x86_64", "-cpu", cpu.name, program};
}

// qemu's own lines on standard error: the features of a model that it cannot
// emulate, none of which the program asks about.
std::string withoutEmulatorWarnings(std::string const& err) {
    std::istringstream lines(err);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("qemu-x86_64: warning: TCG doesn't support requested feature", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

std::string howItEnded(runResult const& r) {
    if (r.signal != 0) {
        return "killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
    }
    return "exit status " + std::to_string(r.status);
}

struct rendered {
    runResult run;
    std::string image;
};

rendered render(std::string const& text, std::vector<std::string> const& command) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), text);
    runResult run = runCommand(dir.path, command);
    return {run, readFile(dir.file("test.tga"))};
}

class EmulatedCpu : public testing::TestWithParam<cpuModel> {};

// Each model is the kind of CPU its cases below are meant for: a qemu that
// dropped AVX from its SandyBridge would leave the AVX-without-AVX2 CPU
// untested with every render passing.
TEST_P(EmulatedCpu, HasTheFeaturesItStandsFor) {
    std::string const why = whyNotEmulated();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    tempDir dir;
    runResult const r = runCommand(dir.path, onCpu(GetParam(), RAYTRACE_CPU_PROBE));
    ASSERT_EQ(r.status, 0) << howItEnded(r) << "\n" << r.err;
    EXPECT_EQ(r.out, GetParam().features);
}

INSTANTIATE_TEST_SUITE_P(Models, EmulatedCpu, testing::ValuesIn(cpus),
                         [](testing::TestParamInfo<cpuModel> const& info) { return info.param.name; });

struct renderCase {
    cpuModel cpu;
    sceneCase scene;
};

void PrintTo(renderCase const& c, std::ostream* os) { *os << c.cpu.name << " " << c.scene.name; }

std::vector<renderCase> everyCpuAndScene() {
    std::vector<renderCase> cases;
    for (cpuModel const& cpu : cpus) {
        for (sceneCase const& scene : scenes()) {
            cases.push_back({cpu, scene});
        }
    }
    return cases;
}

class EmulatedRender : public testing::TestWithParam<renderCase> {};

TEST_P(EmulatedRender, SameBytesAsThisCpu) {
    std::string const why = whyNotEmulated();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    renderCase const& c = GetParam();
    std::string const text = sceneText(c.scene);
    ASSERT_FALSE(text.empty()) << c.scene.name;

    rendered const here = render(text, {RAYTRACE_BINARY});
    ASSERT_EQ(here.run.status, 0) << howItEnded(here.run) << "\n" << here.run.err;
    EXPECT_EQ(here.run.out + here.run.err, "");
    ASSERT_GT(here.image.size(), 18u);
    if (!c.scene.digest.empty()) {
        EXPECT_EQ(sha256Hex(here.image), c.scene.digest) << "on this machine's CPU";
    }

    rendered const there = render(text, onCpu(c.cpu, RAYTRACE_BINARY));
    ASSERT_EQ(there.run.status, 0) << "under qemu-x86_64 -cpu " << c.cpu.name << ": " << howItEnded(there.run) << "\n"
                                   << there.run.err;
    EXPECT_EQ(there.run.out + withoutEmulatorWarnings(there.run.err), "");
    ASSERT_EQ(there.image.size(), here.image.size());
    EXPECT_EQ(sha256Hex(there.image), sha256Hex(here.image)) << "under qemu-x86_64 -cpu " << c.cpu.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, EmulatedRender, testing::ValuesIn(everyCpuAndScene()),
                         [](testing::TestParamInfo<renderCase> const& info) {
                             return info.param.cpu.name + "_" + info.param.scene.name;
                         });

// The crowds are there for the tree's walk, eight-wide on a CPU with AVX2:
// they must still reach it should the index come to answer them otherwise.
TEST(CrowdScenes, WalkTheTree) {
    for (sceneCase const& c : scenes()) {
        if (!c.crowd) {
            continue;
        }
        SCOPED_TRACE(c.name);
        std::string const text = sceneText(c);
        ASSERT_FALSE(text.empty());
        rendered const counted = render(text, {RAYTRACE_COUNTING_BINARY});
        ASSERT_EQ(counted.run.status, 0) << counted.run.err;
        std::smatch nodes;
        ASSERT_TRUE(std::regex_search(counted.run.err, nodes, std::regex("(^|\\s)nodes=([0-9]+)"))) << counted.run.err;
        EXPECT_GT(std::stol(nodes[2].str()), 0) << counted.run.err;
    }
}

}  // namespace
