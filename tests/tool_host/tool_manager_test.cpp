// Opening a tool's manager: the rulers' marks go to where the pointer is
// first, then the tool gets its message; a tool without a manager gets
// nothing.
#include <vector>

#include <gtest/gtest.h>

#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "shell/document/rulers.h"
#include "tests/render_objects/render_fixture.h"
#include "tests/tool_host/multitool_scan.h"
#include "win/module.h"

namespace {

class ToolManager : public RenderDocument {
protected:
    void SetUp() override
    {
        RenderDocument::SetUp();
        ScanMultitool(dirs_.file("tools"));
    }
    void TearDown() override
    {
        ForgetRulerMarkers();
        TheDocumentState().rulersShown = 0;
        UnloadTools();
        RenderDocument::TearDown();
    }
    static int Received(const char (&code)[5], int32_t message)
    {
        const ToolLog* log = MultitoolLog();
        int count = 0;
        for (int i = 0; log && i < log->count; ++i)
            count += log->entries[i].code == FourCharCodeOf(code) && log->entries[i].message == message;
        return count;
    }
    TempDir dirs_;
};

TEST_F(ToolManager, TheRulersMarksFollowThePointerBeforeTheManagerOpens)
{
    TheDocumentState().rulersShown = 1;
    ForgetRulerMarkers();
    ASSERT_EQ(RulerMarkerPositions().x, kNoRulerMarker);
    EXPECT_EQ(RunToolEditor(FindToolIndex(FourCharCodeOf("MLT3"))), 10 + 1000) << "the manager's answer is lost";
    EXPECT_EQ(Received("MLT3", 10), 1);
    EXPECT_NE(RulerMarkerPositions().x, kNoRulerMarker) << "the rulers' marks were not placed";

    ForgetRulerMarkers();
    EXPECT_EQ(RunToolEditor(FindToolIndex(FourCharCodeOf("MLT1"))), 0);
    EXPECT_EQ(Received("MLT1", 10), 0) << "a tool without a manager was asked to open one";
    EXPECT_EQ(RulerMarkerPositions().x, kNoRulerMarker);
}

} // namespace
