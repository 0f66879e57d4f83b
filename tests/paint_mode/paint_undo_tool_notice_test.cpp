// A tool that owns a paint object hears when a paint Undo exchanges the
// edited object's record with its undo copy.
#include "document/document_state.h"
#include "document/object_table.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "tests/paint_mode/paint_editing_fixture.h"
#include "tests/tool_host/tool_host_fixture.h"

namespace {

// Runs a paint Undo and its redo on an object whose record carries a tool's code, and looks in the
// tool's log for one exchange message per step. The document fixture is a local object because the
// test class already derives from the tool host; its empty test body makes it constructible. The
// document opens after the tool is loaded and closes before the host is torn down.
class HeldPaintDocument : public PaintDocument {
public:
    void Open() { SetUp(); }
    void Close() { TearDown(); }
    using PaintDocument::Edit;
    using PaintDocument::MakePaintObject;

private:
    void TestBody() override {}
};

class PaintUndoToolNotice : public ToolHostTest {
protected:
    void SetUp() override
    {
        ToolHostTest::SetUp();
        AddTool("undotool", "undotool.mrt");
        Scan();
        ASSERT_GE(IndexOf("UND1"), 0);
        EnsureToolLoaded(FourCharCodeOf("UND1"));
    }
    // Reads the whole log on each call, so notices from earlier undos are counted again.
    std::vector<std::pair<int32_t, intptr_t>> Exchanges() const
    {
        std::vector<std::pair<int32_t, intptr_t>> notices;
        for (const ToolLogEntry& entry : Log("undotool.mrt")) {
            if (entry.message == 155)
                notices.emplace_back(entry.message, entry.argument);
        }
        return notices;
    }
};

TEST_F(PaintUndoToolNotice, UndoAndRedoTellTheToolOfTheExchangedIds)
{
    HeldPaintDocument doc;
    doc.Open();
    int16_t painting = doc.MakePaintObject(16, 8, 8);
    GetObjectRecord(painting)->toolCode = FourCharCodeOf("UND1");
    doc.Edit(painting);
    ASSERT_EQ(BeginUndo(kUndoPaint), 0);
    int16_t copy = TheDocumentState().undoCopyObject;
    ASSERT_GT(copy, 1);
    using Notice = std::pair<int32_t, intptr_t>;
    EXPECT_TRUE(Exchanges().empty()) << "a save is no exchange";
    PerformUndo();
    // The painting's id fills the low 16 bits and the copy's the high 16: ids 2 and 3 would give 3
    // * 65536 + 2 = 196610.
    EXPECT_EQ(Exchanges(), (std::vector<Notice>{{155, painting | copy << 16}}));
    PerformUndo();
    EXPECT_EQ(Exchanges(), (std::vector<Notice>{{155, painting | copy << 16}, {155, painting | copy << 16}}));

    // An object no tool owns makes no notice.
    ClearUndo();
    GetObjectRecord(painting)->toolCode = 0;
    ASSERT_EQ(BeginUndo(kUndoPaint), 0);
    PerformUndo();
    EXPECT_EQ(Exchanges().size(), 2u);
    doc.Close();
}

} // namespace
