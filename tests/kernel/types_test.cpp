#include <gtest/gtest.h>

#include "win/types.h"

TEST(Win16Types, PackingKeepsTheTwoHalves)
{
    LPARAM packed = MAKELPARAM(0x1234, 0xFEDC);
    EXPECT_EQ(LOWORD(packed), 0x1234);
    EXPECT_EQ(HIWORD(packed), 0xFEDC);
    EXPECT_EQ((int16_t)HIWORD(MAKELPARAM(5, -3)), -3);
    EXPECT_EQ(RGB(1, 2, 3), 0x00030201u);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}
