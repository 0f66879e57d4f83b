// Undo of a drag and Save with memory running out at each allocation in
// turn: the document, its undo step and the file on disk stay as they were,
// and no memory is left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/document_state.h"
#include "document/file_commands.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "tests/support/alert_answer.h"
#include "tests/support/memory_walk.h"
#include "win/testing/memory.h"

using namespace file_test;

namespace {

using memory_walk::RecordAndData;

// The bounds of the objects, four words each.
std::vector<int16_t> Bounds(const std::vector<int16_t>& ids)
{
    std::vector<int16_t> bounds;
    for (int16_t id : ids) {
        const int16_t* b = GetObjectRecord(id)->bounds;
        bounds.insert(bounds.end(), b, b + 4);
    }
    return bounds;
}

std::vector<int16_t> LayerIds()
{
    SaveLayerObjectList(CurrentLayer());
    const LayerRecord* layer = GetLayerRecord(CurrentLayer());
    const auto* ids = static_cast<const uint16_t*>(HLock(layer->objectList));
    return std::vector<int16_t>(ids + 1, ids + layer->entries);
}

class ShortOfMemoryTest : public FileCommandsTest {
protected:
    void SetUp() override
    {
        FileCommandsTest::SetUp();
        alert_answer::Start();
    }
    void TearDown() override
    {
        WinplatResetMemoryTesting();
        alert_answer::Stop();
        FileCommandsTest::TearDown();
    }
};

TEST_F(ShortOfMemoryTest, UndoOfADragMovesEveryObjectBackOrNone)
{
    const std::vector<int16_t> ids = {AddRectangle(0, 0, 50, 50), AddRectangle(60, 0, 110, 50),
                                      AddRectangle(120, 0, 170, 50)};
    const std::vector<int16_t> original = Bounds(ids);
    for (int16_t id : ids)
        AddToSelection(id);
    ASSERT_EQ(BeginUndo(kUndoDrag), 0);
    OffsetObject(kSelectionObject, 20 << 16, 30 << 16);
    const std::vector<int16_t> moved = Bounds(ids);
    ASSERT_NE(moved, original);
    const std::vector<int16_t> layer = LayerIds();
    const int16_t copy = TheDocumentState().undoCopyObject;
    const std::vector<uint8_t> step = RecordAndData(copy);

    const DWORD undoneAt = memory_walk::WalkAllocationFailures(
        100,
        [&] {
            PerformUndo();
            return Bounds(ids) == original;
        },
        [&](DWORD nth) {
            EXPECT_EQ(Bounds(ids), moved) << nth;
            EXPECT_EQ(LayerIds(), layer) << nth;
            EXPECT_EQ(TheDocumentState().undoKind, kUndoDrag) << nth;
            EXPECT_EQ(TheDocumentState().undoCopyObject, copy) << nth;
            EXPECT_EQ(RecordAndData(copy), step) << "the step is kept for another try: " << nth;
        });
    EXPECT_GT(undoneAt, 1u) << "selecting the objects again allocates";
    EXPECT_EQ(LayerIds(), layer);
    // The undo made whole keeps its redo.
    PerformUndo();
    EXPECT_EQ(Bounds(ids), moved);
}

TEST_F(ShortOfMemoryTest, ASaveKeepsTheFileOnDiskAndTheDocument)
{
    AddRectangle(0, 0, 50, 50);
    const std::string path = folder.file("kept.mrs");
    ASSERT_EQ(SaveInPlace(Dos(path)), 0);
    const std::vector<uint8_t> before = ReadBytes(path);
    ASSERT_GT(before.size(), 1000u);
    const std::vector<int16_t> ids = {AddRectangle(60, 0, 110, 50), AddRectangle(120, 0, 170, 50)};
    const std::vector<int16_t> layer = LayerIds();
    const std::vector<int16_t> bounds = Bounds(layer);
    const int16_t changed = TheDocumentState().changeCount;

    const DWORD savedAt = memory_walk::WalkAllocationFailures(
        400, [&] { return SaveInPlace(Dos(path)) == 0; },
        [&](DWORD nth) {
            EXPECT_EQ(ReadBytes(path), before) << nth;
            EXPECT_FALSE(Exists(folder.file("KEPT.BAK"))) << nth;
            EXPECT_EQ(LayerIds(), layer) << nth;
            EXPECT_EQ(Bounds(layer), bounds) << nth;
            EXPECT_EQ(TheDocumentState().changeCount & 1, changed & 1) << "still unsaved: " << nth;
        });
    EXPECT_GT(savedAt, 1u) << "writing a document allocates";
    EXPECT_NE(ReadBytes(path), before);
    EXPECT_EQ(Bounds(layer), bounds);
}

} // namespace
