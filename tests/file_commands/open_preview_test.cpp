#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/services.h"
#include "document/file_dialogs.h"
#include "document/native_format.h"
#include "document/open_preview.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "tests/support/temp_dir.h"
#include "win/dos.h"
#include "win/gdi.h"
#include "win/testing/display.h"
#include "win/user.h"

using namespace file_test;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kLeft = 100;
constexpr int kTop = 100;

void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The start of a native document: its header, the thumbnail length and bytes.
std::vector<uint8_t> NativeStart(uint8_t version, const std::vector<uint8_t>& thumbnail, uint32_t statedLength)
{
    NativeHeader header{};
    header.objectTableBytes = 86 * 3;
    header.byteOrder = kIntelByteOrder;
    header.version = version;
    std::vector<uint8_t> bytes(kNativeHeaderBytes);
    EncodeNativeHeader(header, bytes.data());
    PutU32(bytes, statedLength);
    bytes.insert(bytes.end(), thumbnail.begin(), thumbnail.end());
    return bytes;
}

class PreviewTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        ASSERT_NE(MakeServiceThunk(), nullptr);
        frame = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, kLeft, kTop, 80, 80, 0, 0, 0, nullptr);
        ASSERT_NE(frame, 0);
        UpdateWindow(frame);
    }
    void TearDown() override
    {
        DestroyWindow(frame);
        FreeServiceThunk();
        WinplatTestResetUser();
    }
    COLORREF At(int x, int y) const { return WinplatTestScreenPixel(kLeft + x, kTop + y); }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::string path = folder.file(name);
        WriteBytes(path, bytes);
        return path;
    }
    // True when the frame shows only the no-preview mark: the diagonal, and
    // white off it.
    bool ShowsMark() const { return At(40, 40) == kBlack && At(60, 20) == kWhite && At(20, 60) == kWhite; }

    TempDir folder;
    HWND frame = 0;
};

} // namespace

TEST_F(PreviewTest, AThumbnailFillsTheLongerSideOfTheBox)
{
    // The box is the 80 x 80 frame inset by 5: a 20 x 40 picture becomes
    // 35 x 70 and a 40 x 20 one 70 x 35, centred.
    struct Case {
        const char* name;
        int width, height;
        POINT red[3];
        POINT white[2];
    };
    const Case cases[] = {
        {"tall.mrs", 20, 40, {{40, 6}, {40, 73}, {23, 40}}, {{20, 40}, {59, 40}}},
        {"wide.mrs", 40, 20, {{6, 40}, {73, 40}, {40, 23}}, {{40, 20}, {40, 59}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dib = SolidDib(c.width, c.height, kRed);
        DrawFilePreview(Write(c.name, NativeStart(kNativeVersion, dib, static_cast<uint32_t>(dib.size()))).c_str(),
                        frame);
        for (POINT p : c.red)
            EXPECT_EQ(At(p.x, p.y), kRed) << c.name << " " << p.x << "," << p.y;
        for (POINT p : c.white)
            EXPECT_EQ(At(p.x, p.y), kWhite) << c.name << " " << p.x << "," << p.y;
        EXPECT_EQ(At(0, 0), kBlack) << "the frame's border";
    }
}

TEST_F(PreviewTest, FilesWithoutAUsableThumbnailShowTheMark)
{
    std::vector<uint8_t> dib = SolidDib(20, 20, kRed);
    const uint32_t length = static_cast<uint32_t>(dib.size());
    std::vector<uint8_t> lying = dib;
    lying[8] = 0x40; // a height of 16,404 rows the bytes do not hold
    std::vector<uint8_t> macintosh = NativeStart(kNativeVersion, dib, length);
    macintosh[kNativeHeaderBytes - 4] = kMacintoshByteOrder + 2;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"old.mrs", NativeStart(105, dib, length)},          // before thumbnails
        {"ctrl.mrs", NativeStart(kNativeVersion, {}, 0)},     // saved without one
        {"huge.mrs", NativeStart(kNativeVersion, dib, 100000)},
        {"short.mrs", NativeStart(kNativeVersion, dib, length + 50)},
        {"lying.mrs", NativeStart(kNativeVersion, lying, length)},
        {"order.mrs", macintosh},
        {"text.txt", std::vector<uint8_t>(30, 'a')},
    };
    for (const Case& c : cases) {
        // The red of the previous case is cleared first.
        std::vector<uint8_t> fine = NativeStart(kNativeVersion, dib, length);
        DrawFilePreview(Write("fine.mrs", fine).c_str(), frame);
        ASSERT_EQ(At(40, 40), kRed);
        DrawFilePreview(Write(c.name, c.bytes).c_str(), frame);
        EXPECT_TRUE(ShowsMark()) << c.name;
    }
    DrawFilePreview(folder.file("absent.mrs").c_str(), frame);
    EXPECT_TRUE(ShowsMark());
    // A wildcard pattern only clears the frame.
    DrawFilePreview("*.mrs", frame);
    EXPECT_EQ(At(40, 40), kWhite);
    EXPECT_EQ(At(0, 0), kBlack);
}

TEST_F(PreviewTest, TypedNamesAreCompletedWithTheCurrentDirectory)
{
    char current[kFileDialogPathBytes] = "";
    ASSERT_NE(_getcwd(current, sizeof current), nullptr);
    struct Case {
        std::string typed;
        int16_t completed;
        std::string expected;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"*.mrs", 0, "*.mrs"},
        {"c:\\plans\\", 0, "c:\\plans\\"},
        {"plan.mrs", 1, std::string(current) + "\\plan.mrs"},
        {"sub\\plan.mrs", 1, std::string(current) + "\\sub\\plan.mrs"},
        {"\\plan.mrs", 1, std::string(current, 2) + "\\plan.mrs"},
    };
    for (const Case& c : cases) {
        char path[kFileDialogPathBytes];
        std::snprintf(path, sizeof path, "%s", c.typed.c_str());
        EXPECT_EQ(CompletePreviewPath(0, path), c.completed) << c.typed;
        EXPECT_EQ(std::string(path), c.expected) << c.typed;
    }
}

TEST(TextToFixed, ReadsTypedNumbersAndStoresThem)
{
    struct Case {
        const char* text;
        Fixed value;
    };
    const Case cases[] = {{"2.5", 0x28000}, {" -1 pt", -0x10000}, {"", 0}, {"abc", 0}, {"40000", 0}};
    for (const Case& c : cases) {
        int32_t stored = 12345;
        std::string text = c.text;
        EXPECT_EQ(TextToFixed(text.data(), &stored), c.value) << c.text;
        EXPECT_EQ(stored, c.value) << c.text;
    }
}
