// When the index is built at all: the README's threshold, from the
// machine's memory as the system reports it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "accel/index_build.h"

namespace {

// The index is left out of a scene with more spheres than half the
// machine's memory holds at 256 bytes a sphere: twice the scene arrays'
// quarter, so that the scene and its index together fit in three quarters.
TEST(IndexBuild, SphereLimitIsHalfTheMemoryAt256BytesASphere) {
    long const pages = sysconf(_SC_PHYS_PAGES);
    long const pageSize = sysconf(_SC_PAGESIZE);
    ASSERT_GT(pages, 0);
    ASSERT_GT(pageSize, 0);
    std::uint64_t const memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    EXPECT_EQ(indexedSphereLimit(), memory / 2 / 256);
}

}  // namespace
