// Every allocation of a run failing in turn: the run as the program makes it,
// in this process, with the global allocation functions of one family
// (operator new, or malloc and its kin) replaced by ones that fail the k-th
// allocation (and in a second pass every one from the k-th on), for every k
// up to the number the run makes. Where a fallback can do without the
// memory the run writes the image it writes with memory to spare; where
// nothing can, it refuses with one line naming the file it was at and
// status 255. An exception that escapes or a crash ends this test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "accel/indexed_tracer.h"
#include "render/draw.h"
#include "render/image_file.h"
#include "run.h"
#include "scenes/crowd.h"
#include "scenes/scene_text.h"

// malloc is replaced only where glibc's own stays callable beside it and no
// sanitizer owns it.
#if defined(__SANITIZE_ADDRESS__)
#define RAYTRACE_REPLACES_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAYTRACE_REPLACES_MALLOC 0
#endif
#endif
#if !defined(RAYTRACE_REPLACES_MALLOC)
#if defined(__GLIBC__)
#define RAYTRACE_REPLACES_MALLOC 1
#else
#define RAYTRACE_REPLACES_MALLOC 0
#endif
#endif

#if RAYTRACE_REPLACES_MALLOC
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}
#endif

namespace {

enum class family { operatorNew, malloc };

// Allocations of the failing family are counted, and failed, only while
// armed.
bool armed = false;
family failing = family::operatorNew;
std::uint64_t made = 0;
std::uint64_t failFrom = 0;  // 0: none fails
bool onlyOne = false;        // fail allocation failFrom alone, not every one from it

bool fails(family f) {
    if (!armed || f != failing) {
        return false;
    }
    ++made;
    return failFrom != 0 && (onlyOne ? made == failFrom : made >= failFrom);
}

void* rawAllocate(std::size_t size) {
#if RAYTRACE_REPLACES_MALLOC
    return __libc_malloc(size);
#else
    return std::malloc(size);
#endif
}

void* allocate(std::size_t size) {
    if (fails(family::operatorNew)) {
        return nullptr;
    }
    return rawAllocate(size == 0 ? 1 : size);
}

}  // namespace

#if RAYTRACE_REPLACES_MALLOC
// As glibc's do when memory runs out: a null pointer and errno ENOMEM.
extern "C" void* malloc(std::size_t size) noexcept {
    if (fails(family::malloc)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
    if (fails(family::malloc)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size) noexcept {
    if (fails(family::malloc)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, size);
}
#endif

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

// The parts of the index a run built.
struct parts {
    bool tree = false;
    bool spans = false;
    bool lists = false;
    bool all() const { return tree && spans && lists; }
};

// Where the last run stood: the allocations made before it began to draw,
// and what the index built, as its report tells. The report is kept even
// when the draw ends in an exception.
std::uint64_t madeBeforeDraw = 0;
parts lastParts;

bool drawPlainNoting(char* fileName, scene const& s, std::string& problem) {
    madeBeforeDraw = made;
    return draw(fileName, s, problem);
}

// The one place that reads the index's report.
bool drawIndexedNoting(char* fileName, scene const& s, std::string& problem) {
    madeBeforeDraw = made;
    indexParts report;
    struct keep {
        indexParts const& report;
        ~keep() { lastParts = {report.tree, report.spans, report.lists}; }
    } const keeper{report};
    return drawIndexedReporting(fileName, s, problem, report);
}

struct outcome {
    int status = 0;
    std::string err;
    std::string image;
    parts built;
    std::uint64_t beforeDraw = 0;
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

outcome runWith(workDir const& dir, drawFunction drawImage, family f, std::uint64_t from, bool one) {
    std::string sceneName = dir.path + "/scene.txt";
    std::string imageName = dir.path + "/test.tga";
    std::remove(imageName.c_str());
    std::ostringstream err;
    err << std::string(400, ' ');  // room for any line, made before arming
    err.seekp(0);
    lastParts = {};
    madeBeforeDraw = 0;
    outcome o;
    made = 0;
    failing = f;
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
    o.built = lastParts;
    o.beforeDraw = madeBeforeDraw;
    std::string const written = err.str();
    o.err = written.substr(0, static_cast<std::size_t>(err.tellp()));
    o.image = readBytes(imageName);
    return o;
}

// The allocations of family f that opening the image file and closing it
// again make, by the program's own writer.
std::uint64_t openingAllocations(workDir const& dir, family f) {
    std::string imageName = dir.path + "/test.tga";
    auto out = std::make_unique<imageFile>();
    std::string problem;
    made = 0;
    failing = f;
    failFrom = 0;
    armed = true;
    bool const opened = openImage(*out, imageName.data(), 1, 1, problem);
    bool const closed = opened && closeImage(*out, problem);
    armed = false;
    EXPECT_TRUE(closed) << problem;
    std::remove(imageName.c_str());
    return made;
}

struct allocationCase {
    char const* name;
    std::string scene;
    drawFunction drawImage;
    bool indexed;  // whether the index is built, and each of its fallbacks must be seen
};

void PrintTo(allocationCase const& c, std::ostream* os) { *os << c.name; }

// A crowd of spheres near one another and two lights, so that nearby lists
// and shadow lists of both lights are made, over a small image.
std::string crowded() {
    scene s;
    s.width = 8;
    s.height = 6;
    s.materials = {{0.9f, 0.4f, 0.3f, 0.5f}, {0.3f, 0.8f, 0.5f, 0.0f}};
    splitmix g{7};
    addCrowd(g, {{-1.0f, -1.0f, -3.0f}, {9.0f, 7.0f, 3.0f}, 0.5f, 1.4f}, 30, s);
    s.lights = {{{6.0f, 20.0f, -40.0f}, 0.7f, 0.7f, 0.7f}, {{-10.0f, 5.0f, -20.0f}, 0.4f, 0.3f, 0.3f}};
    return sceneText(s);
}

std::string const plain = "4 3 1 1 1\n1 0.5 0.25 0\n2 1 -9990 1.5 0\n2 1 -10060 1 1 1\n";
std::string const treeAndLists =
    "8 6 2 3 1\n1 0.5 0.25 0.5\n0.2 0.9 0.4 0\n2 2 0 2 0\n5 3 4 2 1\n3 5 -3 1 1\n-4 8 -30 1 1 1\n";

allocationCase const allocationCases[] = {
    {"PlainScan", plain, drawPlainNoting, false},
    {"TreeAndLists", treeAndLists, drawIndexedNoting, true},
    {"CrowdedEveryListKind", crowded(), drawIndexedNoting, true},
};

// Where the k-th allocation of a run falls, counted in a run with memory to
// spare: reading the scene, building the index, opening the image, or
// drawing it (the lists an index makes as rays ask). Only the reading and
// the opening have nothing to fall back on.
struct phases {
    std::uint64_t readEnd = 0;    // the last allocation made reading
    std::uint64_t openStart = 0;  // the first made opening the image
    std::uint64_t openEnd = 0;    // one past the last
};

enum class expected { sceneRefused, imageRefused, rendered };

expected expectedOf(phases const& p, std::uint64_t k, bool one) {
    if (k <= p.readEnd) {
        return expected::sceneRefused;
    }
    // Every allocation from k on failing fails the opening too, unless it is
    // past.
    if (one ? k >= p.openStart && k < p.openEnd : k < p.openEnd) {
        return expected::imageRefused;
    }
    return expected::rendered;
}

bool endsWith(std::string const& text, std::string const& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One run against what its phase asks.
void expectOutcome(outcome const& o, outcome const& free, expected e, std::string const& dir) {
    switch (e) {
        case expected::sceneRefused:
            // "out of memory", or the arrays of the scene that found no room.
            EXPECT_EQ(o.status, -1);
            EXPECT_EQ(o.err.rfind(dir + "/scene.txt: ", 0), 0u) << o.err;
            EXPECT_TRUE(endsWith(o.err, ": out of memory\n")) << o.err;
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
            break;
        case expected::imageRefused:
            EXPECT_EQ(o.status, -1);
            EXPECT_EQ(o.err, dir + "/test.tga: out of memory\n");
            break;
        case expected::rendered:
            EXPECT_EQ(o.status, 0);
            EXPECT_EQ(o.err, "");
            EXPECT_TRUE(o.image == free.image) << "a different image";
            break;
    }
}

using allocationParam = std::tuple<allocationCase, family>;

class EveryAllocationFailing : public testing::TestWithParam<allocationParam> {};

TEST_P(EveryAllocationFailing, ImageWhereAFallbackCanDoWithoutItRefusalNamingTheFileElse) {
    allocationCase const& c = std::get<0>(GetParam());
    family const f = std::get<1>(GetParam());
    if (f == family::malloc && !RAYTRACE_REPLACES_MALLOC) {
        GTEST_SKIP() << "malloc belongs to the sanitizer here";
    }
    workDir dir;
    ASSERT_NE(dir.path, "");
    { std::ofstream(dir.path + "/scene.txt") << c.scene; }
    // Twice, so that nothing made once for the whole process is counted.
    runWith(dir, c.drawImage, f, 0, false);
    outcome const free = runWith(dir, c.drawImage, f, 0, false);
    ASSERT_EQ(free.status, 0) << free.err;
    std::uint64_t const count = made;
    ASSERT_GT(count, free.beforeDraw) << "opening the image allocates nothing";
    if (c.indexed) {
        ASSERT_TRUE(free.built.all());
    }
    std::uint64_t const opening = openingAllocations(dir, f);
    ASSERT_GT(opening, 0u);

    // Every allocation from k on failing: each k from the first after
    // reading on fails some part of the index, as the index reports, until
    // the first that comes after all of it, which is where the opening
    // starts.
    std::vector<outcome> fromK(count + 1);
    phases p;
    p.readEnd = free.beforeDraw;
    for (std::uint64_t k = 1; k <= count; ++k) {
        fromK[k] = runWith(dir, c.drawImage, f, k, false);
        if (p.openStart == 0 && k > p.readEnd && (!c.indexed || fromK[k].built.all())) {
            p.openStart = k;
        }
    }
    ASSERT_NE(p.openStart, 0u);
    p.openEnd = p.openStart + opening;
    ASSERT_LE(p.openEnd, count + 1);

    bool treeFallback = false;
    bool spansFallback = false;
    bool listsFallback = false;
    for (bool one : {true, false}) {
        for (std::uint64_t k = 1; k <= count; ++k) {
            SCOPED_TRACE((one ? "allocation " : "every allocation from ") + std::to_string(k) + " of " +
                         std::to_string(count) + " failing (reading ends at " + std::to_string(p.readEnd) +
                         ", the opening is " + std::to_string(p.openStart) + " to " + std::to_string(p.openEnd - 1) +
                         ")");
            outcome const o = one ? runWith(dir, c.drawImage, f, k, true) : fromK[k];
            expected const e = expectedOf(p, k, one);
            expectOutcome(o, free, e, dir.path);
            if (one && e == expected::rendered) {
                treeFallback = treeFallback || !o.built.tree;
                spansFallback = spansFallback || (o.built.tree && !o.built.spans);
                listsFallback = listsFallback || (o.built.tree && !o.built.lists);
            }
            if (testing::Test::HasFailure()) {
                return;  // the first case that fails says enough
            }
        }
    }
    if (c.indexed && f == family::operatorNew) {
        EXPECT_TRUE(treeFallback) << "no failure made the render go without the tree";
        EXPECT_TRUE(spansFallback) << "no failure made the render go without the view spans";
        EXPECT_TRUE(listsFallback) << "no failure made the render go without the lists";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryAllocationFailing,
                         testing::Combine(testing::ValuesIn(allocationCases),
                                          testing::Values(family::operatorNew, family::malloc)),
                         [](auto const& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == family::malloc ? "Malloc" : "OperatorNew");
                         });

}  // namespace
