// Paint editing predicates: which tools paint, which objects may be edited.
#include "paint/paint_mode.h"

#include <gtest/gtest.h>

#include "document/document_state.h"
#include "shell/palettes/color_model.h"
#include "tests/document/object_fixture.h"

// Checks the small decisions paint editing rests on: which tool numbers count as paint or shape
// tools, when a colour equals one stored in a map, and which objects may be opened. The first two
// work on plain values and global state, while the object checks need a document.
// CanEditPaintObjectPixels is more than a question, since it can alter the object it is asked
// about.
TEST(PaintModePredicates, ToolsAreToldApartByNumber)
{
    DocumentState& doc = TheDocumentState();
    int16_t saved = doc.toolNumber;
    // The cases sit on the edges of the ranges: 10 is still a shape tool and 11 already paints, 17
    // paints and 18 does not, and 52 is a shape tool next to the paint tools 53 and 54.
    const struct {
        int16_t tool;
        int16_t paint, shape;
    } cases[] = {{1, 0, 0},   {2, 0, 1},  {10, 0, 1}, {11, 1, 0}, {17, 1, 0}, {18, 0, 0},
                 {52, 0, 1},  {53, 1, 0}, {54, 1, 0}, {55, 0, 0}, {57, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        doc.toolNumber = c.tool;
        EXPECT_EQ(IsPaintToolCurrent(), c.paint) << c.tool;
        EXPECT_EQ(IsShapeToolCurrent(), c.shape) << c.tool;
    }
    // No fixture resets the state here, so the tool is put back by hand. The checks above are
    // EXPECTs, which don't return early, so this line is reached even when one fails.
    doc.toolNumber = saved;
    EXPECT_EQ(IsPaintMapOpen(), 0);
}

TEST(PaintModePredicates, MapColoursCompareByTheHighByteInBlueGreenRedOrder)
{
    // Stored colours have 8 bits a channel, so just the high byte of a 16-bit channel can match:
    // 0x10FF equals the stored red 0x10, while green 0x2100 differs from 0x20.
    const uint8_t stored[3] = {0x30, 0x20, 0x10}; // blue, green, red
    const struct {
        RGBColor color;
        int16_t matches;
    } cases[] = {
        {{0x1000, 0x2000, 0x3000}, 1},
        {{0x10FF, 0x20AB, 0x3001}, 1}, // low bytes do not count
        {{0x3000, 0x2000, 0x1000}, 0}, // red and blue swapped
        {{0x1000, 0x2100, 0x3000}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorMatchesMapColor(&c.color, stored), c.matches);
    EXPECT_EQ(ColorMatchesMapColor(nullptr, stored), 0);
}

class EditablePaint : public ObjectDocument {};

TEST_F(EditablePaint, OnlyAPlainPaintObjectMayBeEdited)
{
    // Locked is the one special condition that still allows editing; rotation, bound text and the
    // guide flag each refuse on their own.
    const struct {
        const char* name;
        uint8_t kind;
        int16_t rotation, attachFlag;
        uint16_t flags;
        int16_t editable;
    } cases[] = {
        {"plain", kKindPaint, 0, 0, 0, 1},
        {"turned", kKindPaint, 30, 0, 0, 0},
        {"bound text", kKindPaint, 0, 1, 0, 0},
        {"guide", kKindPaint, 0, 0, kObjectGuide, 0},
        {"locked", kKindPaint, 0, 0, kObjectLocked, 1},
        {"not paint", kKindRectangle, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t id = MakeObject(c.kind);
        ObjectRecord* r = GetObjectRecord(id);
        r->rotation = c.rotation;
        r->attachFlag = c.attachFlag;
        r->flags = static_cast<uint16_t>(r->flags | c.flags);
        EXPECT_EQ(CanEditPaintObjectPixels(id), c.editable);
    }
    // Numbers that name no object are answered with 0.
    EXPECT_EQ(CanEditPaintObjectPixels(-1), 0);
    EXPECT_EQ(CanEditPaintObjectPixels(500), 0);
}

TEST_F(EditablePaint, ALinkedPaintObjectIsDroppedAndTheTurnForgotten)
{
    int16_t paint = MakeObject(kKindPaint);
    int16_t linkedPaint = MakeObject(kKindPaint);
    ObjectRecord* r = GetObjectRecord(paint);
    r->linked = linkedPaint;
    r->rotation = 45;
    r->attachFlag = 1;
    // Turned and with bound text, this object would be refused by itself. The linked paint object
    // makes the difference: it is freed, the link and the rotation are cleared, and the answer is
    // yes.
    EXPECT_EQ(CanEditPaintObjectPixels(paint), 1);
    // The record is looked up again because the call above frees another object and rewrites this
    // one.
    r = GetObjectRecord(paint);
    EXPECT_EQ(r->linked, 0);
    EXPECT_EQ(r->rotation, 0);
    EXPECT_EQ(GetObjectRecord(linkedPaint)->kind, kKindFree);

    // Another kind linked stays, and the object is refused.
    int16_t other = MakeObject(kKindRectangle);
    int16_t holder = MakeObject(kKindPaint);
    GetObjectRecord(holder)->linked = other;
    EXPECT_EQ(CanEditPaintObjectPixels(holder), 0);
    // A refusal must have no side effects: the link and the linked rectangle both stay.
    EXPECT_EQ(GetObjectRecord(holder)->linked, other);
    EXPECT_EQ(GetObjectRecord(other)->kind, kKindRectangle);
}
