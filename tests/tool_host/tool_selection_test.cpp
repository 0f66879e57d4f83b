// Selecting a module tool by its code: its button in its group, the tool made
// current in the mode its kind gives, the change told to the tools that
// follow it.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/services.h"
#include "core/tool_loading.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/selection.h"
#include "shell/palettes/tool_selection.h"
#include "tests/document/object_fixture.h"
#include "tests/fixtures/tools/tool_log.h"
#include "tests/tool_host/multitool_scan.h"
#include "tests/support/temp_dir.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/resource.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarPreviousTool = 329;

class ToolSelection : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        ScanMultitool(dirs_.file("tools"));
        SetAppGlobalShort(kVarCurrentTool, 4);
        SetAppGlobalLong(kAppGlobalCurrentToolCode, 0);
    }

    void TearDown() override
    {
        UnloadTools();
        ObjectDocument::TearDown();
    }

    static int16_t Index(const char (&code)[5]) { return FindToolIndex(FourCharCodeOf(code)); }

    static std::vector<std::pair<int32_t, intptr_t>> Received(const char (&code)[5])
    {
        const ToolLog* log = MultitoolLog();
        std::vector<std::pair<int32_t, intptr_t>> messages;
        for (int i = 0; log && i < log->count; ++i) {
            const ToolLogEntry& entry = log->entries[i];
            if (entry.code == FourCharCodeOf(code) && entry.message == 21)
                messages.emplace_back(static_cast<int32_t>(reinterpret_cast<uintptr_t>(entry.data)), entry.argument);
        }
        return messages;
    }

    TempDir dirs_;
};

// MLT2 (kind 1) is the first object tool, MLT3 (kind 2) the first module
// paint tool after the eight built-in ones; MLT1 (kind 0) has no button.
TEST_F(ToolSelection, ModuleToolsHaveButtonsInTheirGroups)
{
    EXPECT_EQ(ButtonIdForToolIndex(Index("MLT2")), 0x1801);
    EXPECT_EQ(ButtonIdForToolIndex(Index("MLT3")), 0x1009);
    EXPECT_EQ(ButtonIdForToolIndex(Index("MLT1")), 0);
    EXPECT_EQ(ButtonIdForToolIndex(-1), 0);
    EXPECT_EQ(ToolIndexForButton(0x1801), Index("MLT2"));
    EXPECT_EQ(ToolIndexForButton(0x1009), Index("MLT3"));
    for (uint16_t none : {0x1802, 0x1008, 0x100A, 0x2001, 0x080F, 0x0801})
        EXPECT_EQ(ToolIndexForButton(none), -1) << std::hex << none;
}

TEST_F(ToolSelection, SelectingByCodeMakesTheToolCurrentAndTellsTheOthers)
{
    int16_t object = MakeObject(kKindRectangle);
    AddToSelection(object);
    ToolRecordAt(Index("MLT3"))->descriptor.capability[1] |= 0x80;  // told directly
    ToolRecordAt(Index("MLT1"))->descriptor.capability[0] |= kCap0ToolChanged;
    SetToolCapabilityMaskLong(0, ToolCapabilityMaskLong(0) | kCap0ToolChanged);

    SelectToolByCode(FourCharCodeOf("MLT3"));
    EXPECT_EQ(GetAppGlobalShort(kVarCurrentTool), 53) << "a paint-type module tool";
    EXPECT_EQ(GetAppGlobalShort(kVarPreviousTool), 4);
    EXPECT_EQ(static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalCurrentToolCode)), FourCharCodeOf("MLT3"));
    EXPECT_EQ(CountSelected(), 0) << "a paint tool deselects";
    const intptr_t change = 53 | 4 << 16;
    const auto told = std::vector<std::pair<int32_t, intptr_t>>{
        {static_cast<int32_t>(FourCharCodeOf("MLT3")), change}};
    EXPECT_EQ(Received("MLT3"), told);
    EXPECT_EQ(Received("MLT1"), told);

    // The next change tells the module tool that was current too.
    SelectToolByCode(FourCharCodeOf("MLT2"));
    EXPECT_EQ(GetAppGlobalShort(kVarCurrentTool), 52);
    EXPECT_EQ(GetAppGlobalShort(kVarPreviousTool), 53);
    EXPECT_EQ(Received("MLT3").size(), 2u);
    EXPECT_EQ(Received("MLT3").back().first, static_cast<int32_t>(FourCharCodeOf("MLT2")));

    // No button, no tool: nothing changes.
    SelectToolByCode(FourCharCodeOf("MLT1"));
    SelectToolByCode(FourCharCodeOf("NONE"));
    EXPECT_EQ(GetAppGlobalShort(kVarCurrentTool), 52);
    EXPECT_EQ(static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalCurrentToolCode)), FourCharCodeOf("MLT2"));
}

} // namespace
