// Fonts renumbered for objects coming from another document: a tool that
// keeps font numbers in its objects is told, with the list of new numbers,
// for each of its objects however deep in groups; other tools are not.
#include <vector>

#include <gtest/gtest.h>

#include "basalt/dcluster.h"
#include "core/basalt_services.h"
#include "core/tool_loading.h"
#include "core/tool_table.h"
#include "document/font_table.h"
#include "document/groups.h"
#include "document/object_tree.h"
#include "tests/fixtures/tools/tool_log.h"
#include "tests/render_objects/render_fixture.h"
#include "tests/tool_host/multitool_scan.h"
#include "win/module.h"

namespace {

class FontRenumbering : public RenderDocument {
protected:
    void SetUp() override
    {
        RenderDocument::SetUp();
        ScanMultitool(dirs_.file("tools"));
        original_ = Descriptor().capability[2];
    }
    void TearDown() override
    {
        Descriptor().capability[2] = original_;
        UnloadTools();
        RenderDocument::TearDown();
    }
    static ToolDescriptor& Descriptor() { return ToolRecordAt(FindToolIndex(FourCharCodeOf("MLT2")))->descriptor; }
    static std::vector<intptr_t> RenumberingArguments()
    {
        const ToolLog* log = MultitoolLog();
        std::vector<intptr_t> arguments;
        for (int i = 0; log && i < log->count; ++i) {
            if (log->entries[i].code == FourCharCodeOf("MLT2") && log->entries[i].message == 183)
                arguments.push_back(log->entries[i].argument);
        }
        return arguments;
    }
    static void ClearLog()
    {
        auto clear = WinplatProcCast<ClearToolLogProc>(
            GetProcAddress(GetModuleHandle("MULTI.MRT"), MAKEINTRESOURCE(kClearToolLogOrdinal)));
        clear();
    }
    int16_t ToolObject(int left)
    {
        int16_t id = Make(kKindRectangle, left, 10, left + 10, 20);
        GetObjectRecord(id)->kind = kKindExternal;
        GetObjectRecord(id)->toolCode = FourCharCodeOf("MLT2");
        return id;
    }
    TempDir dirs_;
    uint32_t original_ = 0;
};

TEST_F(FontRenumbering, EachObjectOfAToolThatAsksIsToldWithTheList)
{
    const int16_t loose = ToolObject(10);
    const int16_t inner = ToolObject(30);
    const int16_t group = MakeObject(kKindContainer);
    RemoveObjectFromLayer(inner);
    AddObjectToContainer(group, inner);
    RecalcGroupBounds(group);
    DCluster* list = NewCluster(sizeof(DocFontEntry), 1);
    ASSERT_NE(list, nullptr);

    ClearLog();
    RemapObjectFonts(loose, list);
    RemapObjectFonts(group, list);
    EXPECT_TRUE(RenumberingArguments().empty()) << "a tool that did not ask was told";

    Descriptor().capability[2] = original_ | 0x0800;
    ClearLog();
    RemapObjectFonts(loose, list);
    RemapObjectFonts(group, list);
    const intptr_t expected = reinterpret_cast<intptr_t>(list);
    EXPECT_EQ(RenumberingArguments(), (std::vector<intptr_t>{expected, expected}));
    ClusterDispose(list);
}

} // namespace
