// The undo messages a tool that asks for them receives: around a save, a
// clear and an Undo, the selection change after an Undo that selects, and the
// kind-20 step's own messages to its tool.
#include "tests/tool_host/tool_host_fixture.h"
#include "document/document_state.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"

namespace {

class UndoToolMessages : public ToolHostTest {
protected:
    void SetUp() override
    {
        ToolHostTest::SetUp();
        AddTool("undotool", "undotool.mrt");
        Scan();
        ASSERT_GE(IndexOf("UND1"), 0);
        EnsureToolLoaded(FourCharCodeOf("UND1"));
        TheDocumentState().undoKind = kUndoNone;
        TheDocumentState().undoCopyObject = -1;
    }
    void TearDown() override
    {
        ClearUndo();
        ToolHostTest::TearDown();
    }
    std::vector<int32_t> Sent() const { return Messages("undotool.mrt", "UND1"); }
    void Forget() const
    {
        HMODULE module = GetModuleHandle("undotool.mrt");
        auto clear = WinplatProcCast<ClearToolLogProc>(GetProcAddress(module, MAKEINTRESOURCE(kClearToolLogOrdinal)));
        ASSERT_NE(clear, nullptr);
        clear();
    }
};

TEST_F(UndoToolMessages, ToolStepGetsItsMessagesAroundSaveUndoAndClear)
{
    Forget();
    ASSERT_EQ(BeginToolUndo(FourCharCodeOf("UND1")), 0);
    // 157, then SaveUndoState's 174 and the clear of the old step, then 158.
    EXPECT_EQ(Sent(), (std::vector<int32_t>{157, 174, 156, 158}));
    Forget();
    PerformUndo();
    EXPECT_EQ(Sent(), (std::vector<int32_t>{159, 58, 160}));
    Forget();
    ClearUndo();
    EXPECT_EQ(Sent(), (std::vector<int32_t>{156, 59}));
}

} // namespace
