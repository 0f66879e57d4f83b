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
#include "win/testing/memory.h"
#include "win/toolhelp.h"

using namespace file_test;

namespace {

int HeapBlocks()
{
    GLOBALINFO info{};
    info.dwSize = sizeof info;
    GlobalInfo(&info);
    return info.wcItems;
}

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

// A record and its data, as bytes; where the data lie in the store is left
// out, as other objects' changes move them.
std::vector<uint8_t> RecordAndData(int16_t id)
{
    ObjectRecord record = *GetObjectRecord(id);
    record.dataOffset = 0;
    record.dataBlock = 0;
    const auto* start = reinterpret_cast<const uint8_t*>(&record);
    std::vector<uint8_t> bytes(start, start + sizeof record);
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
    if (data != nullptr)
        bytes.insert(bytes.end(), data, data + GetObjectRecord(id)->dataSize);
    return bytes;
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

    DWORD undoneAt = 0;
    for (DWORD nth = 1; nth < 100 && undoneAt == 0; ++nth) {
        const int blocks = HeapBlocks();
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        PerformUndo();
        WinplatResetMemoryTesting();
        if (Bounds(ids) == original) {
            undoneAt = nth;
            break;
        }
        EXPECT_EQ(Bounds(ids), moved) << nth;
        EXPECT_EQ(LayerIds(), layer) << nth;
        EXPECT_EQ(TheDocumentState().undoKind, kUndoDrag) << nth;
        EXPECT_EQ(TheDocumentState().undoCopyObject, copy) << nth;
        EXPECT_EQ(RecordAndData(copy), step) << "the step is kept for another try: " << nth;
        EXPECT_EQ(HeapBlocks(), blocks) << nth;
    }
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

    DWORD savedAt = 0;
    for (DWORD nth = 1; nth < 400 && savedAt == 0; ++nth) {
        const int blocks = HeapBlocks();
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        const int16_t result = SaveInPlace(Dos(path));
        WinplatResetMemoryTesting();
        if (result == 0) {
            savedAt = nth;
            break;
        }
        EXPECT_EQ(ReadBytes(path), before) << nth;
        EXPECT_FALSE(Exists(folder.file("KEPT.BAK"))) << nth;
        EXPECT_EQ(LayerIds(), layer) << nth;
        EXPECT_EQ(Bounds(layer), bounds) << nth;
        EXPECT_EQ(TheDocumentState().changeCount & 1, changed & 1) << "still unsaved: " << nth;
        EXPECT_EQ(HeapBlocks(), blocks) << nth;
    }
    EXPECT_GT(savedAt, 1u) << "writing a document allocates";
    EXPECT_NE(ReadBytes(path), before);
    EXPECT_EQ(Bounds(layer), bounds);
}

} // namespace
