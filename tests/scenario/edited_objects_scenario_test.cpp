// The objects being edited survive a repaint: the text being typed, with its
// caret and highlight, and the paint object being painted are drawn again
// exactly as they were, and the edited text stands where it lands once the
// edit ends.
#include <gtest/gtest.h>

#include "document/document_state.h"
#include "document/object_table.h"
#include "shell/document/document_window.h"
#include "tests/scenario/scenario.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "win/user.h"

using namespace scenario;

namespace {

// The screen rectangle of an object's bounds, grown by `margin` pixels.
RECT ScreenBoundsOf(int16_t object, int margin)
{
    const ObjectRecord* record = GetObjectRecord(object);
    RECT r = ScreenRectOf({record->bounds[0], record->bounds[1]}, {record->bounds[2], record->bounds[3]});
    return RECT{static_cast<int16_t>(r.left - margin), static_cast<int16_t>(r.top - margin),
                static_cast<int16_t>(r.right + margin), static_cast<int16_t>(r.bottom + margin)};
}

// The edited text's caret box on the screen.
RECT ScreenCaret()
{
    RECT caret = TERecordPtr(TEGlobalRecord())->caretRect;
    POINT a{caret.left, caret.top}, b{caret.right, caret.bottom};
    ClientToScreen(GetActiveView(), &a);
    ClientToScreen(GetActiveView(), &b);
    return RECT{a.x, a.y, b.x, b.y};
}

constexpr COLORREF kLeftOut = 0xFFFFFFFF;

// The pixels of `area`, those inside `hole` left out.
std::vector<COLORREF> PixelsOutside(const RECT& area, const RECT& hole)
{
    std::vector<COLORREF> pixels = ScreenPixels(area);
    size_t i = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x, ++i) {
            POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
            if (PtInRect(&hole, p))
                pixels[i] = kLeftOut;
        }
    }
    return pixels;
}

size_t Inked(const std::vector<COLORREF>& pixels)
{
    size_t count = 0;
    for (COLORREF c : pixels)
        count += c != RGB(255, 255, 255) && c != kLeftOut ? 1 : 0;
    return count;
}

TEST(EditedObjectsScenario, TypedTextWithCaretAndHighlightRepaintsExactlyAndStaysWhereItLands)
{
    int16_t text = -1;
    RECT area{}, caret{};
    std::vector<COLORREF> editing, committed;
    std::string typed;

    Script user;
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Hel");
    user.ExpectStableRepaint("edited_text_typed");
    user.Type("lo");
    user.ExpectStableRepaint("edited_text_typed_more");
    user.Key(VK_LEFT, kShift);
    user.Key(VK_LEFT, kShift);
    user.Do([&] {
        const TextEditRecord* edit = TERecordPtr(TEGlobalRecord());
        EXPECT_EQ(edit->selStart, 3);
        EXPECT_EQ(edit->selEnd, 5);
    });
    user.ExpectStableRepaint("edited_text_highlighted");
    user.Key(VK_RIGHT);
    user.ExpectStableRepaint("edited_text_caret_again");
    user.Do([&] {
        text = TEEditedObject();
        ASSERT_GT(text, 1);
        area = ScreenBoundsOf(text, 8);
        caret = ScreenCaret();
        editing = PixelsOutside(area, caret);
    });
    // A click of the text tool away from the text ends its edit.
    user.Click({300, 300});
    user.Do([&] {
        EXPECT_NE(TEEditedObject(), text);
        typed = ObjectText(text);
        committed = PixelsOutside(area, caret);
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    EXPECT_EQ(typed, "Hello");
    EXPECT_GT(Inked(editing), 60u) << "the edited text was not on the screen";
    EXPECT_EQ(editing, committed) << "the edited text moved when its edit ended";
}

TEST(EditedObjectsScenario, EditedPaintImageRepaintsExactlyAfterEveryStroke)
{
    int16_t paint = -1;
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {250, 200});
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, 30) << "the new paint object is not being painted";
        paint = TheDocumentState().paintObject;
    });
    user.ExpectStableRepaint("edited_paint_new");
    user.Drag({120, 120}, {200, 180});
    user.ExpectStableRepaint("edited_paint_brushed");
    ToolFromGroup(user, kPaintToolsGroup, kPencilCell);
    user.Drag({130, 170}, {230, 110});
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().paintObject, paint);
        EXPECT_GT(Inked(ScreenPixels(ScreenBoundsOf(paint, -2))), 150u) << "the strokes are not on the screen";
    });
    user.ExpectStableRepaint("edited_paint_pencilled");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

} // namespace
