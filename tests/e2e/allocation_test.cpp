// Every allocation of a run failing in turn: the run as the program makes it,
// in this process, with the global allocation functions replaced by ones
// that fail the k-th allocation (and in a second pass every one from the k-th
// on), for every k up to the number the run makes. Each run must write the
// image it writes with memory to spare, or refuse with one line and status
// 255; an exception that escapes or a crash ends this test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>

#include "accel/indexed_draw.h"
#include "render/draw.h"
#include "run.h"

namespace {

// Allocations are counted, and failed, only while armed.
bool armed = false;
std::uint64_t made = 0;
std::uint64_t failFrom = 0;  // 0: none fails
bool onlyOne = false;        // fail allocation failFrom alone, not every one from it

bool fails() {
    if (!armed) {
        return false;
    }
    ++made;
    return failFrom != 0 && (onlyOne ? made == failFrom : made >= failFrom);
}

void* allocate(std::size_t size) {
    if (fails()) {
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::nothrow_t const& /*tag*/) noexcept { return allocate(size); }
void* operator new[](std::size_t size, std::nothrow_t const& /*tag*/) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t /*size*/) noexcept { std::free(p); }
void operator delete(void* p, std::nothrow_t const& /*tag*/) noexcept { std::free(p); }
void operator delete[](void* p, std::nothrow_t const& /*tag*/) noexcept { std::free(p); }

namespace {

std::string readBytes(std::string const& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The indexed draw, keeping what it built for the test to see.
indexParts lastParts;
bool drawNoting(char* fileName, scene const& s, std::string& problem) {
    return drawIndexedReporting(fileName, s, problem, lastParts);
}

struct outcome {
    int status = 0;
    std::string err;
    std::string image;
    indexParts parts;
};

// In a directory of its own, removed at the end.
struct workDir {
    std::string path;
    workDir() {
        char name[] = "/tmp/raytrace-alloc-XXXXXX";
        path = mkdtemp(name) != nullptr ? name : "";
    }
    ~workDir() {
        std::remove((path + "/scene.txt").c_str());
        std::remove((path + "/test.tga").c_str());
        rmdir(path.c_str());
    }
    workDir(workDir const&) = delete;
    workDir& operator=(workDir const&) = delete;
};

outcome runWith(workDir const& dir, drawFunction drawImage, std::uint64_t from, bool one) {
    std::string sceneName = dir.path + "/scene.txt";
    std::string imageName = dir.path + "/test.tga";
    std::remove(imageName.c_str());
    std::ostringstream err;
    err << std::string(400, ' ');  // room for any line, made before arming
    err.seekp(0);
    lastParts = {};
    outcome o;
    made = 0;
    failFrom = from;
    onlyOne = one;
    armed = true;
    try {
        o.status = runOnce(sceneName.data(), imageName.data(), drawImage, err);
    } catch (...) {
        armed = false;
        ADD_FAILURE() << "an exception escaped the run with allocation " << from << " failing";
        o.status = -2;
    }
    armed = false;
    o.parts = lastParts;
    std::string const written = err.str();
    o.err = written.substr(0, static_cast<std::size_t>(err.tellp()));
    o.image = readBytes(imageName);
    return o;
}

struct allocationCase {
    char const* name;
    std::string scene;
    drawFunction drawImage;
    bool indexed;  // whether each fallback of the index must be seen
};

void PrintTo(allocationCase const& c, std::ostream* os) { *os << c.name; }

// A crowd of spheres near one another and two lights, so that nearby lists
// and shadow lists of both lights are made, over a small image.
std::string crowded() {
    std::ostringstream text;
    text << "8 6 2 30 2\n0.9 0.4 0.3 0.5\n0.3 0.8 0.5 0\n";
    std::uint32_t state = 7;
    auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < 30; ++i) {
        text << next(100) / 10.0 - 1 << ' ' << next(80) / 10.0 - 1 << ' ' << next(60) / 10.0 - 3 << ' '
             << 0.5 + next(10) / 10.0 << ' ' << i % 2 << '\n';
    }
    text << "6 20 -40 0.7 0.7 0.7\n-10 5 -20 0.4 0.3 0.3\n";
    return text.str();
}

std::string const plain = "4 3 1 1 1\n1 0.5 0.25 0\n2 1 -9990 1.5 0\n2 1 -10060 1 1 1\n";
std::string const treeAndLists =
    "8 6 2 3 1\n1 0.5 0.25 0.5\n0.2 0.9 0.4 0\n2 2 0 2 0\n5 3 4 2 1\n3 5 -3 1 1\n-4 8 -30 1 1 1\n";

allocationCase const allocationCases[] = {
    {"PlainScan", plain, draw, false},
    {"TreeAndLists", treeAndLists, drawNoting, true},
    {"CrowdedEveryListKind", crowded(), drawNoting, true},
};

class EveryAllocationFailing : public testing::TestWithParam<allocationCase> {};

TEST_P(EveryAllocationFailing, SameImageOrOneLineRefusal) {
    allocationCase const& c = GetParam();
    workDir dir;
    ASSERT_NE(dir.path, "");
    { std::ofstream(dir.path + "/scene.txt") << c.scene; }
    outcome const free = runWith(dir, c.drawImage, 0, false);
    ASSERT_EQ(free.status, 0) << free.err;
    std::uint64_t const count = made;
    ASSERT_GT(count, 0u);
    if (c.indexed) {
        ASSERT_TRUE(free.parts.tree && free.parts.spans && free.parts.lists);
    }
    bool treeFallback = false;
    bool spansFallback = false;
    bool listsFallback = false;
    for (bool one : {true, false}) {
        for (std::uint64_t k = 1; k <= count; ++k) {
            SCOPED_TRACE((one ? "allocation " : "every allocation from ") + std::to_string(k) + " of " +
                         std::to_string(count) + " failing");
            outcome const o = runWith(dir, c.drawImage, k, one);
            if (o.status == 0) {
                EXPECT_EQ(o.err, "");
                EXPECT_TRUE(o.image == free.image) << "a different image";
                treeFallback = treeFallback || !o.parts.tree;
                spansFallback = spansFallback || (o.parts.tree && !o.parts.spans);
                listsFallback = listsFallback || (o.parts.tree && !o.parts.lists);
            } else {
                EXPECT_EQ(o.status, -1);
                ASSERT_FALSE(o.err.empty()) << "a refusal without a word";
                EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
                bool const named =
                    o.err.rfind(dir.path + "/scene.txt: ", 0) == 0 || o.err.rfind(dir.path + "/test.tga: ", 0) == 0;
                EXPECT_TRUE(named) << o.err;
            }
            if (testing::Test::HasFailure()) {
                return;  // the first case that fails says enough
            }
        }
    }
    if (c.indexed) {
        EXPECT_TRUE(treeFallback) << "no failure made the render go without the tree";
        EXPECT_TRUE(spansFallback) << "no failure made the render go without the view spans";
        EXPECT_TRUE(listsFallback) << "no failure made the render go without the lists";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryAllocationFailing, testing::ValuesIn(allocationCases),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
