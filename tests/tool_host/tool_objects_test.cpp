// Tool objects in a drawn document: the object under a point for a tool's
// cursor, creating an external object through its tool, the bounds and
// notices of objects attached to others.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "core/services.h"
#include "core/tool_loading.h"
#include "core/tool_messages.h"
#include "core/tool_objects.h"
#include "core/tool_table.h"
#include "document/groups.h"
#include "document/hit_test.h"
#include "document/selection.h"
#include "tests/fixtures/tools/tool_log.h"
#include "tests/tool_host/multitool_scan.h"
#include "tests/render_objects/render_fixture.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarCurrentToolCode = 252;

class ToolObjects : public RenderDocument {
protected:
    int Width() const override { return 120; }
    int Height() const override { return 100; }

    void SetUp() override
    {
        RenderDocument::SetUp();
        SetSelectionState(kSelectionNone);
        SetAppGlobalByte(230, 0); // the current layer only
        ScanMultitool(dirs_.file("tools"));
        NoteWindowMessage(WM_LBUTTONDOWN, POINT{0, 0});
    }

    void TearDown() override
    {
        UnloadTools();
        NoteWindowMessage(0, POINT{0, 0});
        RenderDocument::TearDown();
    }

    static int16_t Index(const char (&code)[5]) { return FindToolIndex(FourCharCodeOf(code)); }
    static ToolDescriptor& Descriptor(const char (&code)[5]) { return ToolRecordAt(Index(code))->descriptor; }

    // The messages one tool received, with their arguments.
    static std::vector<std::pair<int32_t, intptr_t>> Received(const char (&code)[5])
    {
        const ToolLog* log = MultitoolLog();
        std::vector<std::pair<int32_t, intptr_t>> messages;
        for (int i = 0; log && i < log->count; ++i) {
            if (log->entries[i].code == FourCharCodeOf(code))
                messages.emplace_back(log->entries[i].message, log->entries[i].argument);
        }
        return messages;
    }

    static std::vector<int32_t> Messages(const char (&code)[5])
    {
        std::vector<int32_t> messages;
        for (const auto& [message, argument] : Received(code))
            messages.push_back(message);
        return messages;
    }

    static void ClearLog()
    {
        auto clear = WinplatProcCast<ClearToolLogProc>(
            GetProcAddress(GetModuleHandle("MULTI.MRT"), MAKEINTRESOURCE(kClearToolLogOrdinal)));
        clear();
    }

    TempDir dirs_;
};

// The cursor request names the selected object under the point first, then
// the topmost of the layer; during a mouse move only the selection counts,
// and a tool that asks for no lookup gets none.
TEST_F(ToolObjects, CursorRequestNamesTheObjectUnderThePoint)
{
    int16_t bottom = Make(kKindRectangle, 10, 10, 60, 60);
    Make(kKindRectangle, 20, 20, 70, 70);
    int16_t top = Make(kKindRectangle, 30, 30, 80, 80);
    EXPECT_EQ(GetObjectAtPoint(40, 40), top);
    EXPECT_EQ(GetObjectAtPoint(15, 15), bottom);
    EXPECT_EQ(GetObjectAtPoint(100, 95), -1);

    const int32_t at4040 = 40 | 40 << 16;
    EXPECT_EQ(SendToolCursorMessage(at4040), 0) << "no current tool module yet";
    ASSERT_EQ(ActivateToolModule(Index("MLT2")), 52);
    EXPECT_EQ(SendToolCursorMessage(at4040), top);
    AddToSelection(bottom);
    EXPECT_EQ(SendToolCursorMessage(at4040), bottom);
    EXPECT_EQ(SendToolCursorMessage(100 | 95 << 16), 0);
    ClearSelection();
    NoteWindowMessage(WM_MOUSEMOVE, POINT{0, 0});
    EXPECT_EQ(SendToolCursorMessage(at4040), 0);
    NoteWindowMessage(WM_LBUTTONDOWN, POINT{0, 0});
    Descriptor("MLT2").capability[1] |= kCap1SkipObjectLookup;
    EXPECT_EQ(SendToolCursorMessage(at4040), 0);
    EXPECT_EQ(Received("MLT2").back().first, kToolMsgCursor);
}

// Creation goes through the tool by its bits: message 2 always, then 11 (no
// drag), or 12 after the rectangle drag, or nothing more (the resize drag).
// A tool that makes no external objects refuses.
TEST_F(ToolObjects, CreationFollowsTheToolsBits)
{
    struct Case {
        const char* name;
        uint32_t cap0;
        std::vector<int32_t> messages;
    };
    const Case cases[] = {
        {"resize drag", 0, {2}},
        {"no drag", 0x100, {2, 11}},
        {"rectangle drag", 0x80, {2, 12}},
    };
    SetAppGlobalLong(kVarCurrentToolCode, static_cast<intptr_t>(FourCharCodeOf("MLT2")));
    const uint32_t original = Descriptor("MLT2").capability[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Descriptor("MLT2").capability[0] = original | c.cap0;
        ClearLog();
        int16_t object = Make(kKindRectangle, 10, 10, 40, 40);
        LongPt point{Fx(10), Fx(10)};
        EXPECT_EQ(CreateToolObject(object, &point), 0);
        EXPECT_EQ(Messages("MLT2"), c.messages);
        EXPECT_EQ(+GetObjectRecord(object)->kind, kKindExternal);
        EXPECT_EQ(+GetObjectRecord(object)->toolCode, FourCharCodeOf("MLT2"));
    }
    SetAppGlobalLong(kVarCurrentToolCode, static_cast<intptr_t>(FourCharCodeOf("MLT1")));
    ClearLog();
    int16_t object = Make(kKindRectangle, 10, 10, 40, 40);
    LongPt point{Fx(10), Fx(10)};
    EXPECT_EQ(CreateToolObject(object, &point), -1);
    EXPECT_TRUE(Messages("MLT1").empty());
}

// A group's members count with what is attached to them: a tool object on a
// member's chain is told (32, with its id and the id of the object whose
// chain it is) and adds its bounds; an attached object of kind 100 or more is told but adds nothing.
TEST_F(ToolObjects, AttachedObjectsAddTheirBounds)
{
    int16_t a = Make(kKindRectangle, 10, 10, 20, 20);
    int16_t b = Make(kKindRectangle, 30, 10, 40, 20);
    int16_t label = Make(kKindRectangle, 50, 50, 70, 60);
    int16_t marker = Make(kKindRectangle, 0, 80, 100, 90);
    GetObjectRecord(label)->kind = kKindExternal;
    GetObjectRecord(label)->toolCode = FourCharCodeOf("MLT1");
    GetObjectRecord(label)->penWidth = 4;
    GetObjectRecord(label)->penHeight = 4;
    GetObjectRecord(marker)->kind = 120;
    GetObjectRecord(marker)->toolCode = FourCharCodeOf("MLT3");
    SetNextAttached(a, label);
    SetNextAttached(label, marker);
    AddToSelection(a);
    AddToSelection(b);
    GroupCommand();
    int16_t group = GetSelectedObject(0);
    ClearSelection();
    ClearLog();

    RECT draw{0, 0, 0, 0};
    RECT frame{0, 0, 0, 0};
    UnionAttachedBounds(group, &draw, &frame);
    EXPECT_EQ(frame.left, 50);
    EXPECT_EQ(frame.top, 50);
    EXPECT_EQ(frame.right, 70);
    EXPECT_EQ(frame.bottom, 60);
    EXPECT_LT(draw.left, 50) << "the drawn bounds hold the pen";
    EXPECT_GT(draw.bottom, 60);
    EXPECT_LT(draw.bottom, 80) << "the kind-120 object adds nothing";
    EXPECT_EQ(Received("MLT1"), (std::vector<std::pair<int32_t, intptr_t>>{{32, label | a << 16}}));
    EXPECT_EQ(Received("MLT3"), (std::vector<std::pair<int32_t, intptr_t>>{{32, marker | a << 16}}));

    // A chain that loops back to its start ends there.
    SetNextAttached(marker, a);
    ClearLog();
    RECT again{0, 0, 0, 0};
    UnionAttachedChainBounds(a, &draw, &again);
    EXPECT_EQ(again.right, 70);
    EXPECT_EQ(Messages("MLT1").size(), 1u);
}

// Tools that follow what their objects are attached to hear of a change of
// the owner (193), also through a group; nothing is sent while no tool has
// the bit, and the selection container's own chain is not told.
TEST_F(ToolObjects, AttachedToolsHearOfChanges)
{
    int16_t a = Make(kKindRectangle, 10, 10, 20, 20);
    int16_t b = Make(kKindRectangle, 30, 10, 40, 20);
    int16_t label = Make(kKindRectangle, 50, 50, 70, 60);
    GetObjectRecord(label)->kind = kKindExternal;
    GetObjectRecord(label)->toolCode = FourCharCodeOf("MLT1");
    SetNextAttached(a, label);
    ClearLog();
    NotifyAttachedToolObjects(a);
    EXPECT_TRUE(Messages("MLT1").empty()) << "no tool asked for the notice";

    Descriptor("MLT1").capability[3] |= kCap3AttachedChanged;
    SetToolCapabilityMaskLong(3, kCap3AttachedChanged);
    AddToSelection(a);
    AddToSelection(b);
    GroupCommand();
    EXPECT_EQ(Messages("MLT1"), std::vector<int32_t>{kToolMsgAttachedChanged});
    ClearLog();
    SetNextAttached(1, label);
    NotifyAttachedToolObjects(1);
    EXPECT_EQ(Messages("MLT1"), std::vector<int32_t>{kToolMsgAttachedChanged}) << "only through the member";
    SetNextAttached(1, 0);
    ClearSelection();
}

} // namespace
