// A tool module's new object is dragged out from its creation point: by the
// resize drag of a shape, or as a plain rectangle that the tool is then
// given; a tool that creates without a drag gets its pen scaled to the zoom
// of the painting being edited.
#include <vector>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/tool_loading.h"
#include "core/tool_objects.h"
#include "core/tool_table.h"
#include "document/selection.h"
#include "tests/fixtures/tools/tool_log.h"
#include "tests/render_objects/render_fixture.h"
#include "tests/tool_host/multitool_scan.h"
#include "win/module.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarCurrentToolCode = 252;
constexpr int32_t kVarDocumentWindow = 258;
constexpr int32_t kVarEditMode = 29;
constexpr int32_t kVarPaintObject = 35;
constexpr int16_t kPaintEditing = 30;

POINT gTarget;
int gPolls = 0;
// The pointer goes to the target with time for a redraw, then the button
// comes up.
BOOL FeedDrag()
{
    ++gPolls;
    if (gPolls == 3) {
        WinplatAdvanceTestClock(500);
        WinplatTestMouseMove(gTarget.x, gTarget.y, 0);
    } else if (gPolls == 12) {
        WinplatAdvanceTestClock(500);
        WinplatTestMouseButton(0, FALSE, 0);
    }
    return TRUE;
}

class ToolCreationDrag : public RenderDocument {
protected:
    int Width() const override { return 200; }
    int Height() const override { return 160; }

    void SetUp() override
    {
        RenderDocument::SetUp();
        SetSelectionState(kSelectionNone);
        ScanMultitool(dirs_.file("tools"));
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "ToolCreationView";
        RegisterClass(&wc);
        view_ = CreateWindow("ToolCreationView", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, wc.hInstance,
                             nullptr);
        ASSERT_NE(view_, 0);
        savedWindow_ = GetAppGlobalShort(kVarDocumentWindow);
        SetAppGlobalShort(kVarDocumentWindow, static_cast<int16_t>(view_));
        WinplatTestRunUntilIdle();
        WinplatSetTestClock(1000);
        SetAppGlobalLong(kVarCurrentToolCode, static_cast<intptr_t>(FourCharCodeOf("MLT2")));
        original_ = Descriptor().capability[0];
    }

    void TearDown() override
    {
        WinplatTestMouseButton(0, FALSE, 0);
        WinplatTestRunUntilIdle();
        Descriptor().capability[0] = original_;
        SetAppGlobalShort(kVarDocumentWindow, savedWindow_);
        DestroyWindow(view_);
        UnloadTools();
        RenderDocument::TearDown();
    }

    static ToolDescriptor& Descriptor()
    {
        return ToolRecordAt(FindToolIndex(FourCharCodeOf("MLT2")))->descriptor;
    }

    static std::vector<int32_t> Messages()
    {
        const ToolLog* log = MultitoolLog();
        std::vector<int32_t> messages;
        for (int i = 0; log && i < log->count; ++i) {
            if (log->entries[i].code == FourCharCodeOf("MLT2"))
                messages.push_back(log->entries[i].message);
        }
        return messages;
    }

    static void ClearLog()
    {
        auto clear = WinplatProcCast<ClearToolLogProc>(
            GetProcAddress(GetModuleHandle("MULTI.MRT"), MAKEINTRESOURCE(kClearToolLogOrdinal)));
        clear();
    }

    // CreateToolObject at (h, v) with the button held and the pointer
    // dragged to (toH, toV); document points are the view's pixels.
    int32_t CreateByDrag(int16_t object, int h, int v, int toH, int toV)
    {
        WinplatTestMouseMove(h, v, 0);
        WinplatTestMouseButton(0, TRUE, 0);
        gTarget = POINT{static_cast<int16_t>(toH), static_cast<int16_t>(toV)};
        gPolls = 0;
        WinplatTestSetPollProc(FeedDrag);
        LongPt point{Fx(v), Fx(h)};
        int32_t answer = CreateToolObject(object, &point);
        WinplatTestSetPollProc(nullptr);
        WinplatTestRunUntilIdle();
        return answer;
    }

    static LongRect BoundsOf(int16_t object)
    {
        LongRect r{};
        GetObjectLongRect(&r, object);
        return r;
    }

    TempDir dirs_;
    HWND view_ = 0;
    int16_t savedWindow_ = 0;
    uint32_t original_ = 0;
};

// Without a bit the new object takes the frame of the drag and stays the
// tool's; with 0x80 the drag is of a rectangle and the tool gets message
// 12 with the dragged bounds.
TEST_F(ToolCreationDrag, TheNewObjectTakesTheDraggedFrame)
{
    struct Case {
        const char* name;
        uint32_t cap0;
        int32_t last;
    } cases[] = {
        {"resize drag", 0, 0},
        {"rectangle drag", 0x80, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Descriptor().capability[0] = original_ | c.cap0;
        int16_t object = Make(kKindRectangle, 20, 30, 20, 30);
        ClearLog();
        EXPECT_EQ(CreateByDrag(object, 20, 30, 90, 80), 0);
        const std::vector<int32_t> messages = Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), 2);
        if (c.last != 0) {
            EXPECT_EQ(messages.back(), c.last);
        }
        EXPECT_EQ(+GetObjectRecord(object)->kind, kKindExternal);
        const LongRect b = BoundsOf(object);
        EXPECT_EQ(b.left, Fx(20));
        EXPECT_EQ(b.top, Fx(30));
        EXPECT_EQ(b.right, Fx(90));
        EXPECT_EQ(b.bottom, Fx(80));
    }
}

// Creating without a drag while a painting zoomed in four times is edited:
// the pen is a quarter as thick, and the frame stays the creation point's.
TEST_F(ToolCreationDrag, WithoutADragThePenFollowsThePaintZoom)
{
    Descriptor().capability[0] = original_ | 0x100;
    int16_t paint = Make(kKindRectangle, 0, 0, 100, 100);
    GetObjectRecord(paint)->param3 = -4;
    SetAppGlobalShort(kVarEditMode, kPaintEditing);
    SetAppGlobalShort(kVarPaintObject, paint);
    int16_t object = Make(kKindRectangle, 40, 40, 40, 40);
    GetObjectRecord(object)->penWidth = 8;
    GetObjectRecord(object)->penHeight = 8;
    ClearLog();
    LongPt point{Fx(40), Fx(40)};
    EXPECT_EQ(CreateToolObject(object, &point), 0);
    SetAppGlobalShort(kVarEditMode, 0);
    SetAppGlobalShort(kVarPaintObject, 0);
    EXPECT_EQ((std::vector<int32_t>{2, 11}), Messages());
    EXPECT_EQ(+GetObjectRecord(object)->penWidth, 2);
    EXPECT_EQ(+GetObjectRecord(object)->penHeight, 2);
    EXPECT_EQ(BoundsOf(object).right, Fx(40));
}

} // namespace
