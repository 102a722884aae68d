#include <gtest/gtest.h>
TEST(Placeholder_tga_test, Builds) { EXPECT_TRUE(true); }
