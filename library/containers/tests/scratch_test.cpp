/*
 * Checks that VoScratch reports 932 and that the one-character literal takes two bytes.
 */
#include <gtest/gtest.h>
#include <windows.h>
extern "C" int VoScratch();
TEST(Scratch, CodePage) { EXPECT_EQ(932, VoScratch()); EXPECT_EQ(2, (int)strlen("日")); }
