#include "tests/tool_host/tool_host_fixture.h"

#include <cstring>

#include "win/dos.h"
#include "win/file.h"
#include "win/gdi.h"

namespace {

class FastLoad : public ToolHostTest {
protected:
    // Two modules scanned, MLT1 keeping its instance long, the type tools
    // keeping their published types, MNU1's pop-up in the hook table.
    void ScanAndSave()
    {
        AddTool("multitool", "MULTI.MRT");
        AddTool("typetool", "TYPES.MRT");
        Scan();
        SetToolInstanceData(FourCharCodeOf("MLT1"), 0x12345678);
        SaveFastLoadList();
        ASSERT_TRUE(std::filesystem::exists(FastLoadPath()));
        ResetHost();
    }

    static std::vector<uint8_t> HandleBytes(Handle handle)
    {
        const auto* bytes = static_cast<const uint8_t*>(HLock(handle));
        return std::vector<uint8_t>(bytes, bytes + GetHandleSize(handle));
    }

    // The published-types bytes of a type tool: the head and its records.
    static std::vector<uint8_t> PublishedBytes(const char (&code)[5])
    {
        Handle head = static_cast<Handle>(GetToolInstanceData(FourCharCodeOf(code)));
        if (head == 0)
            return {};
        std::vector<uint8_t> bytes = HandleBytes(head);
        Handle records = 0;
        memcpy(&records, bytes.data() + 2, 4);
        std::vector<uint8_t> recordBytes = HandleBytes(records);
        bytes.erase(bytes.begin() + 2, bytes.begin() + 6); // the handle value itself changes
        bytes.insert(bytes.end(), recordBytes.begin(), recordBytes.end());
        return bytes;
    }
};

TEST_F(FastLoad, RoundTripRebuildsTheTableWithoutLoadingModules)
{
    AddTool("multitool", "MULTI.MRT");
    AddTool("typetool", "TYPES.MRT");
    Scan();
    SetToolInstanceData(FourCharCodeOf("MLT1"), 0x12345678);
    SetToolInstanceData(FourCharCodeOf("MLT3"), 0x55); // not kept: no bit
    std::vector<std::string> codes = Codes();
    ToolGroupEnds ends = GetToolGroupEnds();
    std::vector<uint8_t> imported = PublishedBytes("IMPT");
    std::vector<uint8_t> exported = PublishedBytes("EXPT");
    ASSERT_FALSE(imported.empty());
    BITMAP icon = {};
    ASSERT_EQ(GetObject(static_cast<HBITMAP>(ToolRecordAt(IndexOf("MLT2"))->icon), sizeof icon, &icon), 14);
    SaveFastLoadList();
    ResetHost();
    ASSERT_EQ(GetModuleHandle("MULTI.MRT"), 0);

    ASSERT_EQ(LoadFastLoadList(), 0);
    EXPECT_FALSE(std::filesystem::exists(FastLoadPath()));
    EXPECT_TRUE(ToolListFastLoaded());
    EXPECT_EQ(Codes(), codes);
    EXPECT_EQ(GetToolGroupEnds().group2, ends.group2);
    EXPECT_EQ(GetToolGroupEnds().group3, ends.group3);
    EXPECT_EQ(ToolCapabilityMaskLong(0), 0x30003400u | 0x10444102u); // and MOLE's
    EXPECT_EQ(GetModuleHandle("MULTI.MRT"), 0);
    for (int16_t i = 0; i < ToolCount(); ++i) {
        EXPECT_EQ(Value(ToolRecordAt(i)->entry), 0u);
        EXPECT_EQ(Value(ToolRecordAt(i)->module), 0);
    }
    // Long 1 bit 0x4: the exact value; bit 0x8: new handles with the same
    // bytes; neither: 0.
    EXPECT_EQ(GetToolInstanceData(FourCharCodeOf("MLT1")), 0x12345678);
    EXPECT_EQ(GetToolInstanceData(FourCharCodeOf("MLT3")), 0);
    EXPECT_EQ(PublishedBytes("IMPT"), imported);
    EXPECT_EQ(PublishedBytes("EXPT"), exported);
    BITMAP again = {};
    ASSERT_EQ(GetObject(static_cast<HBITMAP>(ToolRecordAt(IndexOf("MLT2"))->icon), sizeof again, &again), 14);
    EXPECT_EQ(again.bmWidth, icon.bmWidth);
    EXPECT_EQ(again.bmHeight, icon.bmHeight);
    EXPECT_EQ(Value(ToolRecordAt(IndexOf("MLT1"))->icon), 0u);
}

// The OLE library's tool is one more record whose module file is matched: a
// list saved while the library is loaded is accepted at the next start, and
// its tool is loaded from the library on first use.
TEST_F(FastLoad, ListWithTheOleLibraryIsAccepted)
{
    HINSTANCE ole = LoadLibrary(MrsolePath().c_str());
    ASSERT_GE(ole, 32);
    AddTool("multitool", "MULTI.MRT");
    Scan();
    ASSERT_GE(IndexOf("MOLE"), 0);
    std::vector<std::string> codes = Codes();
    SaveFastLoadList();
    ResetHost();

    EXPECT_EQ(LoadFastLoadList(), 0);
    EXPECT_EQ(Codes(), codes);
    int16_t mole = IndexOf("MOLE");
    ASSERT_GE(mole, 0);
    EXPECT_EQ(Value(ToolRecordAt(mole)->entry), 0u);
    // Message 7 zeroes the instance long; the library answers 0.
    SetToolInstanceData(FourCharCodeOf("MOLE"), 5);
    EXPECT_EQ(SendToolMessage(mole, nullptr, kToolMsgInit, 0), 0);
    EXPECT_NE(Value(ToolRecordAt(mole)->entry), 0u);
    EXPECT_EQ(GetToolInstanceData(FourCharCodeOf("MOLE")), 0);
    ResetHost();
    FreeLibrary(ole);
}

// A fast-loaded tool's module is loaded on its first message; a tool that
// asks for initialisation gets message 7 first.
TEST_F(FastLoad, FirstMessageLoadsTheModuleAndInitialisesFirst)
{
    ScanAndSave();
    ASSERT_EQ(LoadFastLoadList(), 0);
    int16_t counting = IndexOf("MLT1");
    EXPECT_EQ(SendToolMessage(counting, nullptr, kToolMsgMouseMoved, 0), kToolMsgMouseMoved);
    EXPECT_EQ(Messages("MULTI.MRT", "MLT1"), (std::vector<int32_t>{kToolMsgInit, kToolMsgMouseMoved}));
    // The instance long came back from the list and went through both calls.
    EXPECT_EQ(GetToolInstanceData(FourCharCodeOf("MLT1")), 0x12345678 + 2);
    // Each on-demand load is freed once.
    HINSTANCE module = ToolRecordAt(counting)->module;
    SendToolMessage(IndexOf("MLT2"), nullptr, 40, 0);
    EXPECT_EQ(GetModuleUsage(module), 2);
    UnloadTools();
    EXPECT_EQ(GetModuleUsage(module), 0);
}

TEST_F(FastLoad, QuitDoesNotLoadANeverLoadedTool)
{
    ScanAndSave();
    ASSERT_EQ(LoadFastLoadList(), 0);
    SetToolInstanceData(FourCharCodeOf("MLT1"), 0);
    EXPECT_EQ(SendToolMessage(IndexOf("MLT1"), nullptr, kToolMsgQuit, 0), 0);
    EXPECT_EQ(GetModuleHandle("MULTI.MRT"), 0);
}

// Each reason to refuse the list: the file is read, refused, deleted, and the
// table left empty for a full scan.
TEST_F(FastLoad, ChangedVersionDisplayOrModuleRejectsTheList)
{
    struct Case {
        const char* reason;
        size_t offset; // of a byte changed in the file, or 0 to touch a module
        uint8_t value;
    } cases[] = {
        {"version", 0, '4'},
        {"display driver version", 10, 0x77},
        {"display depth", 12, 3},
        {"module date", SIZE_MAX, 0},
    };
    for (const Case& c : cases) {
        ScanAndSave();
        if (c.offset == SIZE_MAX) {
            HFILE file = _lopen((toolDir_ + "/TYPES.MRT").c_str(), OF_READWRITE);
            ASSERT_NE(file, HFILE_ERROR);
            UINT date = 0;
            UINT time = 0;
            _dos_getftime(file, &date, &time);
            EXPECT_EQ(_dos_setftime(file, date, time ^ 0x20), 0u);
            _lclose(file);
        } else {
            std::vector<uint8_t> bytes = ReadFile(FastLoadPath());
            bytes[c.offset] = c.value;
            WriteFile(FastLoadPath(), bytes);
        }
        EXPECT_NE(LoadFastLoadList(), 0) << c.reason;
        EXPECT_FALSE(std::filesystem::exists(FastLoadPath())) << c.reason;
        EXPECT_EQ(ToolCount(), 0) << c.reason;
        EXPECT_EQ(ToolCapabilityMaskLong(0), 0u) << c.reason;
        EXPECT_FALSE(ToolListFastLoaded()) << c.reason;
    }
}

TEST_F(FastLoad, ANewModuleFileRejectsTheList)
{
    ScanAndSave();
    AddTool("menutool", "MENUS.MRT");
    EXPECT_NE(LoadFastLoadList(), 0);
}

// Damage anywhere in the file is refused without harm; StartTools then scans.
TEST_F(FastLoad, DamagedListFallsBackToAFullScan)
{
    ScanAndSave();
    std::vector<uint8_t> whole = ReadFile(FastLoadPath());
    struct Case {
        const char* damage;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 40)},
        {"cut in the table", std::vector<uint8_t>(whole.begin(), whole.begin() + 300)},
        {"cut before the end", std::vector<uint8_t>(whole.begin(), whole.end() - 3)},
    };
    for (const Case& c : cases) {
        WriteFile(FastLoadPath(), c.bytes);
        EXPECT_NE(LoadFastLoadList(), 0) << c.damage;
        EXPECT_EQ(ToolCount(), 0) << c.damage;
    }
    // A table length that is no multiple of a record, and a length above what
    // a block may hold.
    std::vector<uint8_t> odd = whole;
    uint32_t length = 0;
    memcpy(&length, odd.data() + 68, 4);
    EXPECT_EQ(length, 7u * sizeof(ToolRecord));
    for (uint32_t wrong : {length - 1, 0x7FFFFFF0u, 0xFFFFFFF0u}) {
        memcpy(odd.data() + 68, &wrong, 4);
        WriteFile(FastLoadPath(), odd);
        EXPECT_NE(LoadFastLoadList(), 0) << wrong;
        EXPECT_EQ(ToolCount(), 0) << wrong;
    }

    // The first icon's rows said to be narrower than its bitmap's, with bits
    // to match: the bits would be laid out wrongly.
    std::vector<uint8_t> wide = whole;
    const size_t icon = 72 + 7 * sizeof(ToolRecord);
    int16_t widthBytes = 0;
    int16_t height = 0;
    uint32_t bitsLength = 0;
    memcpy(&height, wide.data() + icon + 4, 2);
    memcpy(&widthBytes, wide.data() + icon + 6, 2);
    memcpy(&bitsLength, wide.data() + icon + 14, 4);
    ASSERT_EQ(bitsLength, uint32_t(height * widthBytes));
    widthBytes = static_cast<int16_t>(widthBytes / 2);
    bitsLength /= 2;
    memcpy(wide.data() + icon + 6, &widthBytes, 2);
    memcpy(wide.data() + icon + 14, &bitsLength, 4);
    wide.erase(wide.begin() + static_cast<long>(icon + 18), wide.begin() + static_cast<long>(icon + 18 + bitsLength));
    WriteFile(FastLoadPath(), wide);
    EXPECT_NE(LoadFastLoadList(), 0);
    EXPECT_EQ(ToolCount(), 0);

    WriteFile(FastLoadPath(), std::vector<uint8_t>(whole.begin(), whole.begin() + 300));
    StartTools();
    EXPECT_EQ(ToolCount(), 7);
    EXPECT_FALSE(ToolListFastLoaded());
    EXPECT_NE(Value(ToolRecordAt(0)->module), 0);
}

// Without a usable user directory no list is read or written: one in the
// current directory belongs to someone else and stays as it is.
TEST_F(FastLoad, AnUnusableUserDirLeavesAListInTheCurrentDirectoryAlone)
{
    const std::string elsewhere = dirs_.file("elsewhere");
    std::filesystem::create_directories(elsewhere);
    const std::string stray = elsewhere + "/" + kFastLoadFileName;
    for (const std::string& userDir : {std::string(), dirs_.file("missing")}) {
        WriteProfileString(kProfileSection, "UserDir", userDir_.c_str());
        ScanAndSave();
        std::vector<uint8_t> list = ReadFile(FastLoadPath());
        WriteFile(stray, list); // a list that would be accepted
        std::filesystem::remove(FastLoadPath());
        WriteProfileString(kProfileSection, "UserDir", userDir.c_str());
        DirectoryKeeper keeper;
        ASSERT_EQ(_chdir(elsewhere.c_str()), 0);

        StartTools();
        EXPECT_FALSE(ToolListFastLoaded()) << userDir;
        EXPECT_EQ(ToolCount(), 7) << "the tools are scanned: " << userDir;
        EXPECT_EQ(ReadFile(stray), list) << userDir;
        SaveFastLoadList();
        EXPECT_EQ(ReadFile(stray), list) << userDir;
        EXPECT_FALSE(std::filesystem::exists(FastLoadPath())) << userDir;
        ResetHost();
    }
}

TEST_F(FastLoad, StartTwiceAfterACrashScansBothTimes)
{
    AddTool("multitool", "MULTI.MRT");
    StartTools();
    EXPECT_EQ(ToolCount(), 4); // with MOLE
    EXPECT_FALSE(ToolListFastLoaded());
    ResetHost();
    StartTools();
    EXPECT_EQ(ToolCount(), 4); // with MOLE
    EXPECT_FALSE(ToolListFastLoaded());
    SaveFastLoadList();
    ResetHost();
    StartTools();
    EXPECT_TRUE(ToolListFastLoaded());
    EXPECT_EQ(ToolCount(), 4); // with MOLE
}

// A module holding three tools counts three matching records.
TEST_F(FastLoad, ModuleFilesAreMatchedPerRecord)
{
    AddTool("multitool", "MULTI.MRT");
    Scan();
    EXPECT_EQ(CheckToolFilesUnchanged(), 0);
    // One record whose time no longer matches: the file still matches the two
    // others, which is not every record.
    ToolRecordAt(IndexOf("MLT3"))->fileTime ^= 1;
    EXPECT_EQ(CheckToolFilesUnchanged(), 1);
}

TEST_F(FastLoad, BlocksRefuseNegativeAndOversizedLengths)
{
    EXPECT_EQ(ReadFastLoadBytes(4, nullptr), memFullErr); // no reader
    std::string path = userDir_ + "/blocks";
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0x00, 0x00, 3, 0, 0, 0, 'a', 'b', 'c'};
    WriteFile(path, bytes);
    HFILE file = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    BeginFastLoadRead(static_cast<int16_t>(file));
    Handle block = 0;
    EXPECT_EQ(ReadFastLoadBlock(&block), kFastLoadRejected);
    EXPECT_EQ(ReadFastLoadBlock(&block), memFullErr); // 65,533 bytes
    EXPECT_EQ(ReadFastLoadBlock(&block), 0);
    EXPECT_EQ(GetHandleSize(block), 3);
    EXPECT_EQ(memcmp(HLock(block), "abc", 3), 0);
    DisposeHandle(block);
    EXPECT_NE(ReadFastLoadBlock(&block), 0); // past the end
    EndFastLoadRead();
    _lclose(file);
}

} // namespace
