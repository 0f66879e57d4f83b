// Clipboard text to and from the desktop's UTF-8.
#include <gtest/gtest.h>

#include "platform/user/clipboard_text.h"

namespace {

TEST(ClipboardTextTest, Windows1252AndUtf8ConvertBothWaysWithLineEnds)
{
    struct Case {
        std::string ansi;
        std::string utf8;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"two\r\nlines", "two\nlines"},
        {"caf\xE9 \x80 \x96 \x99", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 \xE2\x84\xA2"},
        {"\x81\x8D", "\xC2\x81\xC2\x8D"},  // unassigned bytes pass as C1 controls
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardTextToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(ClipboardTextFromUtf8(c.utf8), c.ansi);
    }
    // Characters 1252 lacks and broken UTF-8 become '?'.
    EXPECT_EQ(ClipboardTextFromUtf8("\xE4\xB8\xAD x"), "? x");
    EXPECT_EQ(ClipboardTextFromUtf8("\xF0\x9F\x98\x80"), "?");
    EXPECT_EQ(ClipboardTextFromUtf8("a\xC3"), "a?");
    EXPECT_EQ(ClipboardTextFromUtf8("\xC3(\xFF"), "?(?");
}

}  // namespace
