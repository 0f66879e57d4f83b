// The undo messages a tool that asks for them receives: around a save, a
// clear and an Undo, the selection change after an Undo that selects, and the
// kind-20 step's own messages to its tool, and the notices about an object
// of the tool when an undo step saves it and an Undo brings it back.
#include "tests/tool_host/tool_host_fixture.h"
#include "document/document_state.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "tests/undo/undo_fixture.h"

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
    // The object notices the tool received, with their arguments.
    std::vector<std::pair<int32_t, intptr_t>> Notices() const
    {
        std::vector<std::pair<int32_t, intptr_t>> notices;
        for (const ToolLogEntry& entry : Log("undotool.mrt")) {
            if (entry.message == 155 || entry.message == 161 || entry.message == 162)
                notices.emplace_back(entry.message, entry.argument);
        }
        return notices;
    }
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

// The object test document, opened inside a tool host test.
class HeldDocument : public UndoDocument {
public:
    void Open() { SetUp(); }
    void Close() { TearDown(); }
    int16_t MakeToolObject()
    {
        int16_t id = MakeObject(kKindExternal, 8, 0x11);
        GetObjectRecord(id)->toolCode = FourCharCodeOf("UND1");
        return id;
    }
    using UndoDocument::Select;

private:
    void TestBody() override {}
};

TEST_F(UndoToolMessages, TheToolHearsWhenItsObjectIsSavedAndBroughtBack)
{
    HeldDocument doc;
    doc.Open();
    int16_t object = doc.MakeToolObject();
    TheDocumentState().undoTargetObject = object;
    Forget();
    ASSERT_EQ(BeginUndo(kUndoReplace), 0);
    int16_t copy = TheDocumentState().undoCopyObject;
    using Notice = std::pair<int32_t, intptr_t>;
    EXPECT_EQ(Notices(), (std::vector<Notice>{{162, object}}));
    Forget();
    PerformUndo();
    // The object in the low word, its copy in the high word.
    EXPECT_EQ(Notices(), (std::vector<Notice>{{155, object | copy << 16}, {161, object}}));

    // A deletion: saved with the step, back in the drawing with the Undo.
    ClearUndo();
    int16_t deleted = doc.MakeToolObject();
    doc.Select({deleted});
    Forget();
    ASSERT_EQ(BeginUndo(kUndoDelete), 0);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{162, deleted}}));
    Forget();
    PerformUndo();
    EXPECT_EQ(Notices(), (std::vector<Notice>{{161, deleted}}));
    ClearUndo();
    doc.Close();
}

} // namespace
