// Undo followed by a save, as a user does it: the document that comes back
// from the file, in the same program and in a fresh start, is the one that
// was on screen when it was saved.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/compressed_stream.h"
#include "core/file_calls.h"
#include "document/object_table.h"
#include "shell/frame/frame_window.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/user.h"

using namespace scenario;

namespace {

// What a saved document says about its objects: the object table without the
// scratch record (which only keeps the area of the last repaint), the data
// block table and the data blocks.
struct StoredObjects {
    std::vector<uint8_t> records;
    std::vector<uint8_t> blockTable;
    std::vector<uint8_t> blocks;
    bool read = false;
};

bool ReadSection(int16_t file, bool packed, uint8_t version, std::vector<uint8_t>* bytes, uint32_t length)
{
    bytes->assign(length, 0);
    if (length == 0)
        return true;
    if (packed)
        return TransferCompressedBlock(file, static_cast<int32_t>(length), bytes->data(), 0, kTransferRead, version)
               == 0;
    int32_t count = static_cast<int32_t>(length);
    return FSRead(file, &count, bytes->data()) == 0 && count == static_cast<int32_t>(length);
}

// The path is the host path the user typed; the program names the file as
// its DOS form says, so it is opened the same way.
StoredObjects ReadStoredObjects(const std::string& path)
{
    StoredObjects stored;
    int16_t handle = -1;
    if (FSOpenReadOnly(Dos(path).c_str(), 0, &handle) != 0)
        return stored;
    std::vector<uint8_t> front;
    bool read = ReadSection(handle, false, 0, &front, 60);
    std::vector<uint8_t> table;
    if (read) {
        const uint8_t version = front[53];
        const bool packed = ReadLE16(front.data() + 54) != 0;
        read = SetFPos(handle, fsFromStart, static_cast<int32_t>(2336 + ReadLE32(front.data() + 56))) == 0
               && ReadSection(handle, packed, version, &table, ReadLE32(front.data()))
               && ReadSection(handle, packed, version, &stored.blockTable, ReadLE32(front.data() + 4));
        for (uint32_t at = 0; read && at + 16 <= stored.blockTable.size(); at += 16) {
            std::vector<uint8_t> block;
            read = ReadSection(handle, packed, version, &block, ReadLE32(stored.blockTable.data() + at + 8));
            stored.blocks.insert(stored.blocks.end(), block.begin(), block.end());
        }
    }
    FSClose(handle);
    if (!read || table.size() < sizeof(ObjectRecord))
        return stored;
    stored.records.assign(table.begin() + sizeof(ObjectRecord), table.end());
    stored.read = true;
    return stored;
}

// The geometry of the active document's only object, as left, top, right,
// bottom.
std::vector<int16_t> OnlyObjectBounds()
{
    std::vector<int16_t> ids = TopLevelObjects();
    if (ids.size() != 1)
        return {};
    const int16_t* b = GetObjectRecord(ids[0])->bounds;
    return {b[0], b[1], b[2], b[3]};
}

// The pointer back on an empty part of the page, as after any command (it
// ends where it moved to, so the information bar follows it), then a full
// repaint that must change nothing.
void ExpectSteadyScreen(Script& user, const std::string& name)
{
    Hover(user, {380, 300});
    Hover(user, {384, 304});
    user.ExpectStableRepaint(name);
}

// Saves, quits, and expects a fresh start to find what was on screen at the
// save; `before` receives it.
void SaveQuitAndReopen(Script& user, const std::string& name, const std::string& path,
                       std::vector<std::string>* before)
{
    user.Do([before] { *before = DescribeDocument(); });
    user.SaveAs(path);
    ExpectSteadyScreen(user, name + "_saved");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    ASSERT_GT(before->size(), 1u) << "the document held objects";
    EXPECT_EQ(ReopenInFreshProgram(path), *before);
}

void DrawAndDrag(Script& user, const std::string& name)
{
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    ExpectSteadyScreen(user, name + "_drawn");
    user.Tool(kSelectionTool);
    user.Drag({120, 100}, {160, 130});
    ExpectSteadyScreen(user, name + "_dragged");
}

TEST(UndoSaveScenario, AnUndoneDragIsSavedClosedAndOpenedAgainUnchanged)
{
    TempDir folder;
    const std::string first = folder.file("undone.mrs");
    const std::string second = folder.file("again.mrs");
    std::vector<std::string> before;
    std::vector<std::string> opened;
    std::vector<int16_t> undone;

    Script user;
    DrawAndDrag(user, "undo_save");
    user.Menu(kUndo);
    user.Do([&] {
        undone = OnlyObjectBounds();
        before = DescribeDocument();
    });
    ExpectSteadyScreen(user, "undo_save_undone");
    user.SaveAs(first);
    ExpectSteadyScreen(user, "undo_save_saved");
    user.Menu(kClose);
    user.Do([] { EXPECT_EQ(GetActiveWindow(), FrameWindow()) << "the saved document closed without asking"; });
    user.Menu(kOpen);
    user.AnswerFileDialog(first);
    user.Do([&] { opened = DescribeDocument(); });
    ExpectSteadyScreen(user, "undo_save_opened");
    user.SaveAs(second);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);

    EXPECT_EQ(undone, (std::vector<int16_t>{100, 100, 200, 160})) << "the undo put the rectangle back";
    ASSERT_GT(before.size(), 1u);
    EXPECT_EQ(opened, before);
    EXPECT_EQ(ReopenInFreshProgram(first), before);
    EXPECT_EQ(ReopenInFreshProgram(second), before);

    // Read back and saved again, the objects are stored byte for byte as the
    // first save stored them.
    const StoredObjects a = ReadStoredObjects(first);
    const StoredObjects b = ReadStoredObjects(second);
    ASSERT_TRUE(a.read && b.read);
    EXPECT_EQ(a.records, b.records);
    EXPECT_EQ(a.blockTable, b.blockTable);
    EXPECT_EQ(a.blocks, b.blocks);
}

// Each case leaves the document after an undo (or a redo) in a state the
// save must keep: the objects on screen, in their order and places.
TEST(UndoSaveScenario, WhatUndoAndRedoLeaveIsWhatTheFileHolds)
{
    struct Case {
        std::string name;
        std::function<void(Script&)> steps;
        size_t objects;
    };
    const Case cases[] = {
        {"redo_drag",
         [](Script& user) {
             DrawAndDrag(user, "redo_drag");
             user.Menu(kUndo);
             ExpectSteadyScreen(user, "redo_drag_undone");
             user.Menu(kUndo);
             ExpectSteadyScreen(user, "redo_drag_redone");
             user.Do([] {
                 EXPECT_EQ(OnlyObjectBounds(), (std::vector<int16_t>{140, 130, 240, 190})) << "moved again";
             });
         },
         1},
        {"undo_clear",
         [](Script& user) {
             user.Tool(kRectangleTool);
             user.Drag({100, 100}, {200, 160});
             user.Tool(kRectangleTool);
             user.Drag({250, 100}, {320, 160});
             user.Tool(kSelectionTool);
             ExpectSteadyScreen(user, "undo_clear_drawn");
             user.Click({100, 130});
             user.Menu(kClear);
             user.Do([] { EXPECT_EQ(TopLevelObjects().size(), 1u) << "the clear took one"; });
             ExpectSteadyScreen(user, "undo_clear_cleared");
             user.Menu(kUndo);
             ExpectSteadyScreen(user, "undo_clear_undone");
         },
         2},
        {"undo_duplicate",
         [](Script& user) {
             user.Tool(kRectangleTool);
             user.Drag({100, 100}, {200, 160});
             user.Menu(kDuplicate);
             user.Do([] { EXPECT_EQ(TopLevelObjects().size(), 2u) << "the duplicate made one"; });
             ExpectSteadyScreen(user, "undo_duplicate_duplicated");
             user.Menu(kUndo);
             ExpectSteadyScreen(user, "undo_duplicate_undone");
             user.Do([] {
                 EXPECT_EQ(OnlyObjectBounds(), (std::vector<int16_t>{100, 100, 200, 160})) << "the original stays";
             });
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        std::vector<std::string> before;
        std::vector<int16_t> objects;
        Script user;
        c.steps(user);
        user.Do([&] { objects = TopLevelObjects(); });
        SaveQuitAndReopen(user, c.name, folder.file("undone.mrs"), &before);
        EXPECT_EQ(objects.size(), c.objects);
        EXPECT_EQ(before.size(), c.objects + 1) << "one layer line and one line per object";
    }
}

} // namespace
