#include <gtest/gtest.h>
TEST(Placeholder_tracer_test, Builds) { EXPECT_TRUE(true); }
