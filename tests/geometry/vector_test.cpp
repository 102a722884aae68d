#include <gtest/gtest.h>
TEST(Placeholder_vector_test, Builds) { EXPECT_TRUE(true); }
