// Text objects drawn from their stored data: plain, rotated through the
// port, flipped through the rotating pixel map.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/document_state.h"
#include "document/object_data.h"
#include "render/interface_services_system.h"
#include "document/object_table.h"
#include "tests/text_draw/text_draw_fixture.h"
#include "text/text_object_data.h"
#include "text/text_draw.h"
#include "text/text_object_draw.h"

namespace {

void Put(std::vector<uint8_t>& out, const void* bytes, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + n);
}
template <typename T>
void PutValue(std::vector<uint8_t>& out, T value)
{
    Put(out, &value, sizeof value);
}

// The stored form of a laid-out record in the extended layout.
std::vector<uint8_t> StoredData(RecordBuilder& b, int16_t transform, int16_t rotation)
{
    TextEditRecord* r = b.record();
    int32_t lines = r->lineCount;
    int32_t styleRecord = GetHandleSize(r->styleRecord);
    int32_t styleTable = GetHandleSize(r->styleTable);
    std::vector<uint8_t> out;
    PutValue<int16_t>(out, 0);                 // font
    PutValue<uint16_t>(out, 0);                // face, add-face
    PutValue<int16_t>(out, 12);                // size
    for (int i = 0; i < 4; ++i)
        PutValue<uint16_t>(out, 0);            // colour, reserved
    PutValue<uint16_t>(out, kExtendedTextMark);
    PutValue<int16_t>(out, r->justification);
    PutValue<uint32_t>(out, static_cast<uint32_t>(r->textLength));
    PutValue<int16_t>(out, transform);
    PutValue<int16_t>(out, rotation);
    PutValue<uint32_t>(out, static_cast<uint32_t>(styleRecord));
    PutValue<uint32_t>(out, static_cast<uint32_t>(8 * (lines + 1)));
    PutValue<uint32_t>(out, static_cast<uint32_t>(styleTable));
    Put(out, HLock(r->text), static_cast<size_t>(r->textLength));
    if (r->textLength % 2)
        out.push_back(0);
    Put(out, HLock(r->styleRecord), static_cast<size_t>(styleRecord));
    Put(out, HLock(r->styleTable), static_cast<size_t>(styleTable));
    Put(out, HLock(r->lineMetrics), static_cast<size_t>(8 * lines));
    PutValue<uint64_t>(out, 0);
    PutValue<uint16_t>(out, 2);
    out.insert(out.end(), {0x54, 0x72, 0x52, 0x32});
    PutValue<uint32_t>(out, r->layoutFlags);
    PutValue<int16_t>(out, static_cast<int16_t>(lines));
    uint32_t sizes[7] = {static_cast<uint32_t>(4 * (lines + 1)), static_cast<uint32_t>(2 * (lines + 1)),
                         static_cast<uint32_t>(4 * (lines + 1)), static_cast<uint32_t>(6 * r->tabCount), 6, 0, 0};
    for (uint32_t s : sizes)
        PutValue<uint32_t>(out, s);
    PutValue<int32_t>(out, r->extraLeading);
    PutValue<int32_t>(out, r->lineSpacing);
    PutValue<int32_t>(out, r->largestAscent);
    PutValue<int32_t>(out, r->tabCount);
    PutValue<int16_t>(out, r->maxWordSpacing);
    PutValue<int16_t>(out, 0);
    for (int i = 0; i < 15; ++i)
        PutValue<uint32_t>(out, 0);
    Put(out, TELineStarts(r), 4 * static_cast<size_t>(lines + 1));
    Put(out, HLock(r->lineFlags), 2 * static_cast<size_t>(lines));
    PutValue<uint16_t>(out, 0);
    Put(out, HLock(r->lineWidths), 4 * static_cast<size_t>(lines));
    PutValue<int32_t>(out, 0);
    Put(out, HLock(r->computedTabs), 6 * static_cast<size_t>(r->tabCount));
    PutValue<int32_t>(out, 36 << 16);
    PutValue<uint16_t>(out, 0);
    return out;
}

class TextObjects : public TextDrawTest {
protected:
    // A text object over (left, top, right, bottom) holding the record's text.
    int16_t MakeTextObject(RecordBuilder& b, RECT box, int16_t transform, int16_t rotation)
    {
        std::vector<uint8_t> data = StoredData(b, transform, rotation);
        int16_t id = MakeObject(kKindText);
        ObjectRecord* r = GetObjectRecord(id);
        r->bounds[0] = box.left, r->bounds[1] = box.top, r->bounds[2] = box.right, r->bounds[3] = box.bottom;
        r->drawMode = 1;
        EXPECT_EQ(SetObjectData(id, data.data(), static_cast<int32_t>(data.size())), 1);
        return id;
    }
    RecordBuilder* Laid(const char* text)
    {
        auto* b = new RecordBuilder(text, RECT{40, 40, 240, 100});
        b->Styles({PlainStyle(sans_, 24)});
        int32_t n = static_cast<int32_t>(std::strlen(text));
        b->Lines({0, n});
        LayOut(*b);
        return b;
    }
    void DrawObject(int16_t id)
    {
        ClearSurface();
        DrawTextObject(nullptr, id);
    }
};

TEST_F(TextObjects, PlainTextIsDrawnInItsBox)
{
    std::unique_ptr<RecordBuilder> b(Laid("Plain"));
    int16_t id = MakeTextObject(*b, RECT{40, 40, 240, 100}, 0, 0);
    DrawObject(id);
    SavePng("object_plain.png");
    auto [left, right] = InkSpan(40, 100);
    EXPECT_NEAR(left, 42, 2);
    EXPECT_GT(right, left + 40);
    EXPECT_EQ(DarkPixels(RECT{0, 0, 400, 38}), 0);
    EXPECT_EQ(DarkPixels(RECT{0, 100, 400, 200}), 0);
}

TEST_F(TextObjects, AHorizontalFlipMirrorsTheTextInItsBox)
{
    std::unique_ptr<RecordBuilder> b(Laid("Flip"));
    int16_t plain = MakeTextObject(*b, RECT{40, 40, 240, 100}, 0, 0);
    DrawObject(plain);
    auto [left, right] = InkSpan(40, 100);
    std::vector<bool> straight = InkColumns(40, 100);
    int16_t flipped = MakeTextObject(*b, RECT{40, 40, 240, 100}, kTextTransformFlipH, 0);
    DrawObject(flipped);
    SavePng("object_flip_h.png");
    auto [fl, fr] = InkSpan(40, 100);
    // The ink stands mirrored about the box's centre (x 140).
    EXPECT_NEAR(fl, 280 - right, 2);
    EXPECT_NEAR(fr, 280 - left, 2);
    std::vector<bool> mirrored = InkColumns(40, 100);
    int agree = 0, total = 0;
    for (int x = left; x < right; ++x) {
        ++total;
        agree += straight[x] == mirrored[279 - x] ? 1 : 0;
    }
    EXPECT_GT(agree * 10, total * 9);
}

TEST_F(TextObjects, AFlipBothWaysKeepsItsBox)
{
    std::unique_ptr<RecordBuilder> b(Laid("Both"));
    int16_t id = MakeTextObject(*b, RECT{40, 40, 240, 100}, kTextTransformFlipBoth, 0);
    DrawObject(id);
    SavePng("object_flip_both.png");
    EXPECT_GT(DarkPixels(RECT{40, 40, 240, 100}), 50);
    EXPECT_EQ(DarkPixels(RECT{0, 0, 400, 40}), 0);
    EXPECT_EQ(DarkPixels(RECT{0, 100, 400, 200}), 0);
    // Upside down: the ink sits in the lower part of the box, where the
    // plain text has its descender space.
    auto rows = [&](int top, int bottom) { return DarkPixels(RECT{40, static_cast<int16_t>(top), 240, static_cast<int16_t>(bottom)}); };
    EXPECT_GT(rows(70, 100), rows(40, 50));
}

TEST_F(TextObjects, RotationTurnsTheTextThroughThePortNotTheMap)
{
    std::unique_ptr<RecordBuilder> b(Laid("Turn"));
    int16_t id = MakeTextObject(*b, RECT{40, 40, 240, 100}, 0, 90);
    DrawObject(id);
    SavePng("object_rotated_90.png");
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalTextRendering), 0);
    // Turned a quarter about the box's centre (140, 70): the text runs
    // vertically through the centre column.
    auto [left, right] = InkSpan(0, 200);
    EXPECT_GT(left, 100);
    EXPECT_LT(right, 180);
    int16_t half = MakeTextObject(*b, RECT{40, 40, 240, 100}, 0, 180);
    DrawObject(half);
    SavePng("object_rotated_180.png");
    EXPECT_GT(DarkPixels(RECT{40, 40, 240, 100}), 50);
    EXPECT_EQ(+CurrentPort()->rotationOn, 0);
}

TEST_F(TextObjects, AFlippedTextTurnedWithItsOwnerIsTurnedBackAboutItsBoxCentre)
{
    // A flipped text in a group turned a quarter: the map is flipped, then
    // turned by the negated angle about the box's centre (140, 110), so the
    // box 200 wide and 60 high stands 60 wide and 200 high about that centre
    // and the text runs along the column.
    std::unique_ptr<RecordBuilder> b(new RecordBuilder("Flip", RECT{40, 80, 240, 140}));
    b->Styles({PlainStyle(sans_, 24)});
    b->Lines({0, 4});
    LayOut(*b);
    int16_t id = MakeTextObject(*b, RECT{40, 80, 240, 140}, kTextTransformFlipH, 90);
    DrawObject(id);
    SavePng("object_flip_turned.png");
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalTextRendering), 0) << "the rendering flags are cleared";
    auto [left, right] = InkSpan(0, 200);
    ASSERT_GT(right, left);
    EXPECT_GE(left, 109);
    EXPECT_LE(right, 171);
    int top = -1, bottom = -1;
    for (int y = 0; y < 200; ++y) {
        if (DarkPixels(RECT{0, static_cast<int16_t>(y), 400, static_cast<int16_t>(y + 1)}) > 0) {
            top = top < 0 ? y : top;
            bottom = y + 1;
        }
    }
    EXPECT_GE(top, 9);
    EXPECT_GT(bottom - top, right - left) << "the text runs along the column";
}

TEST_F(TextObjects, TheFlipOffsetPutsAMovedMapBackOverTheBox)
{
    RECT box = {40, 40, 240, 100};
    struct Case {
        int16_t kind;
        RECT r;
        POINT offset;
    } cases[] = {
        {0, {50, 40, 250, 100}, {0, 0}},
        {kTextTransformFlipH, {50, 40, 250, 100}, {-20, 0}},
        {kTextTransformFlipV, {40, 30, 240, 90}, {0, 20}},
        {kTextTransformFlipBoth, {30, 50, 230, 110}, {20, -20}},
    };
    for (const Case& c : cases) {
        POINT offset = OffsetForFlip(c.kind, &c.r, &box);
        EXPECT_EQ(offset.x, c.offset.x) << c.kind;
        EXPECT_EQ(offset.y, c.offset.y) << c.kind;
    }
}

TEST_F(TextObjects, RawPostScriptTextIsDrawnPlainAndEmptyTextNotAtAll)
{
    std::unique_ptr<RecordBuilder> b(Laid("Raw"));
    int16_t raw = MakeTextObject(*b, RECT{40, 40, 240, 100}, kTextTransformRawPostScript, 0);
    DrawObject(raw);
    auto [left, right] = InkSpan(40, 100);
    EXPECT_NEAR(left, 42, 2);  // unflipped and unturned

    std::unique_ptr<RecordBuilder> empty(new RecordBuilder("", RECT{40, 40, 240, 100}));
    empty->Styles({PlainStyle(sans_, 24)});
    empty->Lines({0, 0});
    int16_t none = MakeTextObject(*empty, RECT{40, 40, 240, 100}, 0, 0);
    DrawObject(none);
    EXPECT_EQ(DarkPixels(RECT{0, 0, 400, 200}), 0);

}

TEST_F(TextObjects, TheEditedObjectIsDrawnFromTheEditRecord)
{
    std::unique_ptr<RecordBuilder> stored(Laid("Stored"));
    int16_t id = MakeTextObject(*stored, RECT{40, 40, 240, 100}, 0, 0);
    DrawObject(id);
    auto [storedLeft, storedRight] = InkSpan(40, 100);
    std::unique_ptr<RecordBuilder> edited(Laid("Ed"));
    DocumentState* doc = GetDocGlobalsPtr();
    ASSERT_NE(doc, nullptr);
    uint32_t savedRecord = doc->textEditRecord;
    int16_t savedEdited = GetAppGlobalShort(kAppGlobalEditedText);
    doc->textEditRecord = edited->handle();
    SetAppGlobalShort(kAppGlobalEditedText, id);
    DrawObject(id);
    auto [left, right] = InkSpan(40, 100);
    EXPECT_NEAR(left, storedLeft, 2);
    EXPECT_LT(right - left, (storedRight - storedLeft) / 2);
    doc->textEditRecord = savedRecord;
    SetAppGlobalShort(kAppGlobalEditedText, savedEdited);
}

TEST_F(TextObjects, TheObjectsFillIsPaintedUnderErasedText)
{
    std::unique_ptr<RecordBuilder> b(Laid("Fill"));
    int16_t id = MakeTextObject(*b, RECT{40, 40, 240, 100}, 0, 0);
    GetObjectRecord(id)->fillPattern = 255;  // the solid grey level: the fore colour
    RGBColor red = {65535, 0, 0};
    std::memcpy(GetObjectRecord(id)->foreColor, &red, sizeof red);
    ClearSurface();
    TextLayoutState state{};
    Handle buffer = LoadTextObjectState(id, &state);
    state.drawingOptions = 1;
    state.firstLine = 0;
    state.lastLine = 0;
    TEDrawLines(&state);
    if (buffer)
        DisposeHandle(buffer);
    EndDrawingFreeFontCache(state.fontCache);
    SavePng("object_fill.png");
    COLORREF inside = GetPixel(dc_, 230, 95);
    EXPECT_EQ(GetRValue(inside), 255);
    EXPECT_EQ(GetGValue(inside), 0);
    EXPECT_GT(DarkPixels(RECT{40, 40, 240, 100}), 30);  // the text over it
    EXPECT_EQ(TEFillTextBox(0, 1, &state.windowRect), 0);
}

} // namespace
