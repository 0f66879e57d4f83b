// The text scrap on the clipboard, through the OLE library's exports as the
// text engine reaches them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/four_char_code.h"
#include "core/memory.h"
#include "core/services.h"
#include "document/file_commands_ole.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"

namespace {

constexpr uint32_t kText = FourCharCodeOf("TEXT");
constexpr uint32_t kStyle = FourCharCodeOf("styl");
constexpr uint32_t kExtendedStyle = FourCharCodeOf("dtyl");

class ScrapTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(MakeServiceThunk(), nullptr);
        OleInitCore(GetServiceEntry());
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        CloseClipboard();
    }
    void TearDown() override
    {
        if (destination_ != 0)
            DisposeHandle(destination_);
        OleInitCore(nullptr);
    }

    // The raw bytes of a clipboard format.
    static std::string ClipboardBytes(UINT format, size_t n)
    {
        EXPECT_TRUE(OpenClipboard(0));
        HANDLE data = GetClipboardData(format);
        std::string bytes;
        if (data != 0) {
            bytes.assign(static_cast<const char*>(GlobalLock(data)), n);
            GlobalUnlock(data);
        }
        CloseClipboard();
        return bytes;
    }
    static void PutRaw(UINT format, const std::string& bytes)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(bytes.size()));
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        SetClipboardData(format, block);
        CloseClipboard();
    }
    std::string Got(int32_t n)
    {
        return n > 0 ? std::string(static_cast<const char*>(HLock(destination_)), static_cast<size_t>(n)) : "";
    }

    Handle destination_ = NewHandle(0, GMEM_MOVEABLE);
};

TEST_F(ScrapTest, TextTakesCrLfOnTheClipboardAndComesBackWithCrOnly)
{
    ASSERT_EQ(OlePutScrap(3, kText, "a\rb"), 0);
    EXPECT_EQ(ClipboardBytes(1, 5), std::string("a\r\nb\0", 5));
    int32_t n = OleGetScrap(&destination_, kText);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(Got(n), "a\rb");

    // Another program's CR LF text, whose block is larger than its text.
    PutRaw(1, std::string("one\r\ntwo\0garbage", 16));
    n = OleGetScrap(&destination_, kText);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(Got(n), "one\rtwo");
}

TEST_F(ScrapTest, StyleItemsKeepTheirBytesBehindALength)
{
    const std::string bytes("\x01\x00\x02\x03", 4);
    ASSERT_EQ(OlePutScrap(4, kStyle, bytes.data()), 0);
    ASSERT_EQ(OlePutScrap(2, kExtendedStyle, "zz"), 0);
    EXPECT_EQ(ClipboardBytes(RegisterClipboardFormat("CF_MARDEL_STYLE"), 8), std::string("\x04\0\0\0", 4) + bytes);
    EXPECT_EQ(Got(OleGetScrap(&destination_, kStyle)), bytes);
    EXPECT_EQ(Got(OleGetScrap(&destination_, kExtendedStyle)), "zz");
    EXPECT_EQ(Got(OleGetScrap(&destination_, kText)), "") << "the style items put no text";
}

TEST_F(ScrapTest, MissingDamagedAndUnknownItemsAnswerMinusOne)
{
    ASSERT_EQ(OlePutScrap(2, kText, "hi"), 0);
    ASSERT_EQ(SetHandleSize(&destination_, 5), 0);
    EXPECT_EQ(OleGetScrap(&destination_, kStyle), -1);
    EXPECT_EQ(GetHandleSize(destination_), 5) << "the destination is left alone";
    EXPECT_EQ(OleGetScrap(nullptr, kText), -1);

    // A length that claims more than the block holds.
    PutRaw(RegisterClipboardFormat("CF_MARDEL_STYLE"), std::string("\xFF\0\0\0ab", 6));
    EXPECT_EQ(OleGetScrap(&destination_, kStyle), -1);
    // A block of two bytes holds only half its length field; the block's size
    // is its rounded size, which the length overruns by one byte.
    HGLOBAL probe = GlobalAlloc(GMEM_MOVEABLE, 2);
    const DWORD rounded = GlobalSize(probe);
    GlobalFree(probe);
    const DWORD claimed = rounded - 4 + 1;
    PutRaw(RegisterClipboardFormat("CF_MARDEL_STYLE"),
           std::string{static_cast<char>(claimed & 0xFF), static_cast<char>(claimed >> 8)});
    EXPECT_EQ(OleGetScrap(&destination_, kStyle), -1);

    // Another type puts nothing and gets nothing.
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(OlePutScrap(2, FourCharCodeOf("PICT"), "ab"), 0);
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(CountClipboardFormats(), 0);
    CloseClipboard();
    EXPECT_EQ(OleGetScrap(&destination_, FourCharCodeOf("PICT")), -1);
}

} // namespace
