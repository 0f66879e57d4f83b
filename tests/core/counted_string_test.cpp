#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/counted_string.h"

namespace {

std::string Text(const unsigned char* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

TEST(CountedString, ConvertsInPlaceBothWays)
{
    char buffer[16] = "Mardel";
    unsigned char* counted = CtoPstr(buffer);
    EXPECT_EQ(counted, reinterpret_cast<unsigned char*>(buffer));
    EXPECT_EQ(counted[0], 6);
    EXPECT_EQ(Text(counted), "Mardel");
    char* back = PtoCstr(counted);
    EXPECT_STREQ(back, "Mardel");

    char empty[1] = "";
    EXPECT_EQ(CtoPstr(empty)[0], 0);
    EXPECT_STREQ(PtoCstr(reinterpret_cast<unsigned char*>(empty)), "");
}

TEST(CountedString, LongTextKeepsItsFirst255Characters)
{
    std::string longText(300, 'x');
    longText[254] = 'y';
    std::vector<char> buffer(longText.begin(), longText.end());
    buffer.push_back('\0');
    unsigned char* counted = CtoPstr(buffer.data());
    EXPECT_EQ(counted[0], 255);
    EXPECT_EQ(counted[255], 'y');
    EXPECT_EQ(std::string(PtoCstr(counted)), longText.substr(0, 255));
}

TEST(CountedString, AppendingStopsAt255)
{
    Str255 s = {0};
    PStrAppendText(s, "ab");
    EXPECT_EQ(PStrAppendChar(s, 'c'), 0);
    Str255 tail = {2, 'd', 'e'};
    PStrCat(s, tail);
    EXPECT_EQ(Text(s), "abcde");

    // A buffer guarded past its 256 bytes: nothing is written beyond them.
    unsigned char guarded[300];
    std::memset(guarded, 0xEE, sizeof guarded);
    guarded[0] = 250;
    std::memset(guarded + 1, 'a', 250);
    Str255 ten = {10, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    PStrCat(guarded, ten);
    EXPECT_EQ(guarded[0], 255);
    EXPECT_EQ(guarded[255], '4');
    EXPECT_EQ(guarded[256], 0xEE);
    EXPECT_EQ(PStrAppendChar(guarded, 'z'), -1);
    PStrAppendText(guarded, "more");
    EXPECT_EQ(guarded[0], 255);
    EXPECT_EQ(guarded[256], 0xEE);
}

} // namespace
