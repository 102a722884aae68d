#include <gtest/gtest.h>
TEST(Placeholder_scene_file_test, Builds) { EXPECT_TRUE(true); }
