// Round trips through the resource compiler: tests/fixtures/rctrip/rctrip.rc is
// compiled into rctrip.mrt by the build; these tests decode the bytes of every
// resource in it and compare them with what the script says.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/module_table.h"
#include "platform/kernel/resource_bytes.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes FileBytes(const std::string& name)
{
    std::ifstream in(std::string(MARDEL_FIXTURE_SOURCE_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads little-endian values and strings from a resource, failing the test
// rather than reading past its end.
class Reader {
public:
    explicit Reader(const Bytes& bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == bytes_.size(); }
    size_t pos() const { return pos_; }

    uint32_t byte()
    {
        if (pos_ >= bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[pos_++];
    }
    uint32_t word() { return byte() | byte() << 8; }
    uint32_t dword() { return word() | word() << 16; }
    std::string cString()
    {
        std::string text;
        while (ok_) {
            char c = static_cast<char>(byte());
            if (c == '\0')
                break;
            text.push_back(c);
        }
        return text;
    }
    // A dialog's "string or ordinal": "#n" for 0xFF and a word.
    std::string nameOrOrdinal()
    {
        if (pos_ < bytes_.size() && bytes_[pos_] == 0xFF) {
            ++pos_;
            return "#" + std::to_string(word());
        }
        return cString();
    }
    Bytes rest() { return Bytes(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes_.end()); }

private:
    const Bytes& bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

class RoundTripTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        module_ = LoadLibrary((std::string(MARDEL_FIXTURE_BUILD_DIR) + "/rctrip.mrt").c_str());
    }
    static void TearDownTestSuite() { FreeLibrary(module_); }

    void SetUp() override { ASSERT_GE(module_, 32); }

    // The resource's bytes through FindResource, LoadResource and LockResource.
    static Bytes Load(LPCSTR type, LPCSTR name)
    {
        HRSRC found = FindResource(module_, name, type);
        if (!found)
            return {};
        HGLOBAL block = LoadResource(module_, found);
        const uint8_t* data = static_cast<const uint8_t*>(LockResource(block));
        Bytes bytes;
        if (data)
            bytes.assign(data, data + SizeofResource(module_, found));
        UnlockResource(block);
        FreeResource(block);
        return bytes;
    }

    // The memory options the script gave the resource.
    static WORD MemoryFlags(LPCSTR type, LPCSTR name)
    {
        WinplatResourceBytes bytes;
        const ModuleRecord* record = ModuleFind(module_);
        if (!record || !WinplatFindResourceBytes(module_, type, name, &bytes))
            return 0xFFFF;
        for (DWORD i = 0; i < record->resources->count; ++i) {
            if (record->resources->entries[i].data == bytes.data)
                return record->resources->entries[i].memoryFlags;
        }
        return 0xFFFF;
    }

    static HINSTANCE module_;
};

HINSTANCE RoundTripTest::module_ = 0;

TEST_F(RoundTripTest, StringTable)
{
    struct Case {
        UINT id;
        std::string text;
    } cases[] = {
        {1, "One"},
        {15, "Fifteen"},
        {16, "Sixteen"},
        {300, "Caf\xE9 \"quoted\" \"twice\" tab\there"},
        {301, "Caf\xE9 \x80"}, // written in UTF-8, stored in Windows-1252
        {302, ""},
        {2, ""},
    };
    for (const Case& c : cases) {
        char buffer[256];
        EXPECT_EQ(LoadString(module_, c.id, buffer, sizeof buffer), static_cast<int>(c.text.size())) << c.id;
        EXPECT_EQ(std::string(buffer), c.text) << c.id;
    }

    // Block 1 holds strings 0..15: sixteen length bytes and their text.
    Bytes block = Load(RT_STRING, MAKEINTRESOURCE(1));
    Bytes expected = {0, 3, 'O', 'n', 'e'};
    expected.insert(expected.end(), 13, 0);
    expected.push_back(7);
    for (char c : std::string("Fifteen"))
        expected.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(block, expected);
    EXPECT_FALSE(Load(RT_STRING, MAKEINTRESOURCE(19)).empty()); // strings 288..303
    EXPECT_TRUE(Load(RT_STRING, MAKEINTRESOURCE(3)).empty());
    EXPECT_EQ(MemoryFlags(RT_STRING, MAKEINTRESOURCE(1)), 0x1070); // PRELOAD
}

TEST_F(RoundTripTest, Menu)
{
    struct Item {
        int depth;
        uint32_t flags;
        uint32_t id; // pop-ups have none
        std::string text;
    };
    const std::vector<Item> expected = {
        {0, 0x0010, 0, "&File"},
        {1, 0x0008, 100, "&Open...\tCtrl+O"},
        {1, 0x0003, 101, "&Save"},
        {1, 0x0000, 0, ""},
        {1, 0x0050, 0, "&Recent"},
        {2, 0x00A0, 110, "None"},
        {1, 0x0080, 0x102, "E&xit"},
        {0, 0x4080, 900, "&Help"},
    };
    Bytes bytes = Load(RT_MENU, MAKEINTRESOURCE(10));
    Reader in(bytes);
    EXPECT_EQ(in.word(), 0u);
    EXPECT_EQ(in.word(), 0u);
    std::vector<Item> items;
    std::vector<bool> levelOpen = {true};
    while (!levelOpen.empty() && in.ok() && !in.atEnd()) {
        Item item{static_cast<int>(levelOpen.size()) - 1, in.word(), 0, {}};
        if (!(item.flags & 0x10))
            item.id = in.word();
        item.text = in.cString();
        items.push_back(item);
        if (item.flags & 0x80)
            levelOpen.pop_back();
        if (item.flags & 0x10)
            levelOpen.push_back(true);
    }
    ASSERT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].depth, expected[i].depth) << i;
        EXPECT_EQ(items[i].flags, expected[i].flags) << i;
        EXPECT_EQ(items[i].id, expected[i].id) << i;
        EXPECT_EQ(items[i].text, expected[i].text) << i;
    }
    EXPECT_EQ(MemoryFlags(RT_MENU, MAKEINTRESOURCE(10)), 0x0020); // FIXED LOADONCALL
}

TEST_F(RoundTripTest, Dialog)
{
    Bytes bytes = Load(RT_DIALOG, MAKEINTRESOURCE(20));
    Reader in(bytes);
    EXPECT_EQ(in.dword(), 0x80C000C0u); // modal frame, pop-up, caption, font; no system menu
    uint32_t count = in.byte();
    EXPECT_EQ(in.word(), 10u);
    EXPECT_EQ(in.word(), 20u);
    EXPECT_EQ(in.word(), 200u);
    EXPECT_EQ(in.word(), 100u);
    EXPECT_EQ(in.nameOrOrdinal(), "#10");
    EXPECT_EQ(in.cString(), "RcTripDialog");
    EXPECT_EQ(in.cString(), "About");
    EXPECT_EQ(in.word(), 8u);
    EXPECT_EQ(in.cString(), "MS Sans Serif");

    struct Control {
        uint32_t x, y, cx, cy, id, style;
        std::string cls; // "#n" for a predefined class byte
        std::string text;
    };
    const std::vector<Control> expected = {
        {5, 6, 40, 8, 0xFFFF, 0x50020000, "#130", "Name:"},
        {1, 2, 3, 4, 2, 0x50020002, "#130", "R"},
        {1, 2, 3, 4, 3, 0x50020081, "#130", "C"},
        {100, 80, 40, 14, 2, 0x50010000, "#128", "Cancel"},
        {150, 80, 40, 14, 1, 0x50000001, "#128", "OK"},
        {1, 2, 3, 4, 4, 0x50010002, "#128", "Check"},
        {1, 2, 3, 4, 5, 0x50010004, "#128", "Radio"},
        {1, 2, 3, 4, 6, 0x50000007, "#128", "Group"},
        {50, 5, 100, 12, 201, 0x50810080, "#129", ""},
        {5, 20, 60, 50, 202, 0x50A00003, "#131", ""},
        {1, 2, 3, 4, 7, 0x50010003, "#133", ""},
        {1, 2, 3, 4, 8, 0x50000001, "#132", ""},
        {170, 5, 0, 0, 9, 0x50000003, "#130", "#1"},
        {1, 2, 3, 4, 10, 0x50800000, "RcTripControl", "Custom"},
        {1, 2, 3, 4, 11, 0x50010003, "#128", "Auto"},
    };
    ASSERT_EQ(count, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Control& want = expected[i];
        EXPECT_EQ(in.word(), want.x) << i;
        EXPECT_EQ(in.word(), want.y) << i;
        EXPECT_EQ(in.word(), want.cx) << i;
        EXPECT_EQ(in.word(), want.cy) << i;
        EXPECT_EQ(in.word(), want.id) << i;
        EXPECT_EQ(in.dword(), want.style) << i;
        std::string cls;
        if (in.pos() < bytes.size() && (bytes[in.pos()] & 0x80))
            cls = "#" + std::to_string(in.byte());
        else
            cls = in.cString();
        EXPECT_EQ(cls, want.cls) << i;
        EXPECT_EQ(in.nameOrOrdinal(), want.text) << i;
        EXPECT_EQ(in.byte(), 0u) << i; // no creation data
    }
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
}

TEST_F(RoundTripTest, Accelerators)
{
    Bytes expected = {
        0x00, 15, 0, 100, 0,       // "^O"
        0x00, 'a', 0, 41, 0,       // "a"
        0x0D, 'S', 0, 101, 0,      // "s", VIRTKEY, CONTROL, SHIFT
        0x13, 0x73, 0, 0x02, 0x01, // VK_F4, VIRTKEY, ALT, NOINVERT
        0x80, 65, 0, 42, 0,        // 65, ASCII, the last
    };
    EXPECT_EQ(Load(RT_ACCELERATOR, MAKEINTRESOURCE(30)), expected);
}

TEST_F(RoundTripTest, BitmapIsTheFileWithoutItsFileHeader)
{
    Bytes file = FileBytes("images/tiny.bmp");
    ASSERT_GT(file.size(), 14u);
    EXPECT_EQ(Load(RT_BITMAP, MAKEINTRESOURCE(1)), Bytes(file.begin() + 14, file.end()));
    EXPECT_EQ(MemoryFlags(RT_BITMAP, MAKEINTRESOURCE(1)), 0x1070);
}

TEST_F(RoundTripTest, CursorGroupAndItsImage)
{
    Bytes file = FileBytes("images/arrow.cur");
    ASSERT_GT(file.size(), 22u);
    Bytes image(file.begin() + 22, file.end());

    Bytes group = Load(RT_GROUP_CURSOR, "arrow");
    Reader in(group);
    EXPECT_EQ(in.word(), 0u);
    EXPECT_EQ(in.word(), 2u);
    ASSERT_EQ(in.word(), 1u);
    EXPECT_EQ(in.word(), 32u); // width
    EXPECT_EQ(in.word(), 32u); // height (the image's holds both masks)
    EXPECT_EQ(in.word(), 1u);  // planes
    EXPECT_EQ(in.word(), 1u);  // bits
    EXPECT_EQ(in.dword(), image.size() + 4);
    uint32_t number = in.word();
    EXPECT_TRUE(in.atEnd());

    Bytes cursor = Load(RT_CURSOR, MAKEINTRESOURCE(number));
    Reader part(cursor);
    EXPECT_EQ(part.word(), 5u); // hot spot
    EXPECT_EQ(part.word(), 7u);
    EXPECT_EQ(part.rest(), image);
}

TEST_F(RoundTripTest, IconGroupAndItsImages)
{
    Bytes file = FileBytes("images/two.ico");
    Reader directory(file);
    directory.word();
    directory.word();
    ASSERT_EQ(directory.word(), 2u);

    Bytes group = Load(RT_GROUP_ICON, MAKEINTRESOURCE(1));
    Reader in(group);
    EXPECT_EQ(in.word(), 0u);
    EXPECT_EQ(in.word(), 1u);
    ASSERT_EQ(in.word(), 2u);
    const uint32_t sizes[2][3] = {{16, 16, 4}, {32, 2, 1}}; // width = height, colours, bits
    for (int i = 0; i < 2; ++i) {
        uint32_t fileWidth = directory.byte();
        directory.byte();
        directory.word();
        directory.dword();
        uint32_t imageSize = directory.dword();
        uint32_t imageOffset = directory.dword();
        ASSERT_LE(imageOffset + imageSize, file.size());

        EXPECT_EQ(in.byte(), fileWidth) << i;
        EXPECT_EQ(in.byte(), sizes[i][0]) << i;
        EXPECT_EQ(in.byte(), sizes[i][1]) << i;
        EXPECT_EQ(in.byte(), 0u) << i;
        EXPECT_EQ(in.word(), 1u) << i;
        EXPECT_EQ(in.word(), sizes[i][2]) << i;
        EXPECT_EQ(in.dword(), imageSize) << i;
        uint32_t number = in.word();
        Bytes image(file.begin() + imageOffset, file.begin() + imageOffset + imageSize);
        EXPECT_EQ(Load(RT_ICON, MAKEINTRESOURCE(number)), image) << i;
    }
    EXPECT_TRUE(in.atEnd());
}

TEST_F(RoundTripTest, RawDataAndUserTypes)
{
    Bytes block = {0x01, 0x00, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 'a', 'b', 'c', 0x00};
    EXPECT_EQ(Load(RT_RCDATA, MAKEINTRESOURCE(5)), block);
    Bytes blob = FileBytes("images/blob.bin");
    ASSERT_FALSE(blob.empty());
    EXPECT_EQ(Load(RT_RCDATA, MAKEINTRESOURCE(6)), blob);
    EXPECT_EQ(Load("tlst", MAKEINTRESOURCE(1)), (Bytes{'T', 'S', 'T', '1', 7, 0, 0, 0}));
    EXPECT_EQ(Load("SETTINGS", "CONFIG"), blob);
    EXPECT_EQ(Load("settings", "#1"), Bytes());
}

} // namespace
