// Whole images checked against digests computed outside this program: the
// reference scenes, whose digests two independent implementations agree on,
// and the bundled examples. Each scene is one test case per build, so a
// failure names the scene and the tracer.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "sha256.h"

namespace {

struct expected {
    std::string name;   // a test name: letters, digits and underscores
    std::string scene;  // the scene file's path
    std::string digest;
};

void PrintTo(expected const& e, std::ostream* os) { *os << e.name; }

// The lines of a SHA256SUMS file: a digest and a name; the scene is
// dir/name followed by `suffix`.
std::vector<expected> listed(std::string const& sums, std::string const& dir, std::string const& suffix) {
    std::vector<expected> cases;
    std::ifstream in(sums);
    for (std::string digest, file; in >> digest >> file;) {
        std::string name = file.substr(0, file.rfind(".txt"));
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        cases.push_back({name, dir + "/" + file + suffix, digest});
    }
    return cases;
}

std::vector<expected> const& referenceScenes() {
    static std::vector<expected> const cases = listed(REFERENCE_DIR "/SHA256SUMS", REFERENCE_DIR "/scenes", "");
    return cases;
}

std::vector<expected> const& examples() {
    static std::vector<expected> const cases = listed(EXPECTED_EXAMPLES, EXAMPLES_DIR, "/scene.txt");
    return cases;
}

// Renders the scene with `program` and checks the image: first its size, for
// a readable failure, then its digest.
void expectDigest(expected const& e, std::string const& program) {
    std::string const text = readFile(e.scene);
    ASSERT_FALSE(text.empty()) << e.scene;
    tempDir dir;
    writeFile(dir.file("scene.txt"), text);
    runResult const r = runProgram(dir.path, {}, program);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    std::string const image = readFile(dir.file("test.tga"));
    std::istringstream size(text);
    long width = 0;
    long height = 0;
    size >> width >> height;
    ASSERT_EQ(image.size(), 18u + 3u * static_cast<unsigned long>(width * height));
    EXPECT_EQ(sha256Hex(image), e.digest);
}

// Every scene has a digest and every digest a scene: a lost file or line must
// not pass as a shorter suite.
void expectOneToOne(std::vector<expected> const& cases, std::string const& dir, std::string const& suffix) {
    std::set<std::string> listedScenes;
    for (expected const& e : cases) {
        EXPECT_TRUE(exists(e.scene)) << e.scene;
        EXPECT_EQ(e.digest.size(), 64u) << e.name;
        listedScenes.insert(e.scene);
    }
    bool any = false;
    for (auto const& entry : std::filesystem::directory_iterator(dir)) {
        std::string const scene = entry.path().string() + suffix;
        if (suffix.empty() ? entry.path().extension() == ".txt" : exists(scene)) {
            any = true;
            EXPECT_EQ(listedScenes.count(scene), 1u) << scene << " has no digest";
        }
    }
    EXPECT_TRUE(any) << dir;
}

TEST(ExpectedRenders, EveryScenePairedWithItsDigest) {
    expectOneToOne(referenceScenes(), REFERENCE_DIR "/scenes", "");
    expectOneToOne(examples(), EXAMPLES_DIR, "/scene.txt");
}

class Reference : public testing::TestWithParam<expected> {};
class Example : public testing::TestWithParam<expected> {};

TEST_P(Reference, Indexed) { expectDigest(GetParam(), RAYTRACE_BINARY); }
TEST_P(Reference, Literal) { expectDigest(GetParam(), RAYTRACE_LITERAL_BINARY); }
TEST_P(Example, Indexed) { expectDigest(GetParam(), RAYTRACE_BINARY); }
TEST_P(Example, Literal) { expectDigest(GetParam(), RAYTRACE_LITERAL_BINARY); }

auto const byName = [](testing::TestParamInfo<expected> const& info) { return info.param.name; };

INSTANTIATE_TEST_SUITE_P(Scenes, Reference, testing::ValuesIn(referenceScenes()), byName);
INSTANTIATE_TEST_SUITE_P(Scenes, Example, testing::ValuesIn(examples()), byName);

}  // namespace
