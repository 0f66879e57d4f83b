// A dash, an arrowhead style, the arrow ends or a colour chosen in a palette
// while objects are selected, or while a text is edited, goes to them; the
// current attributes and the document tables stay as they were.
#include <gtest/gtest.h>

#include <cstring>

#include "basalt/basalt.h"
#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "document/object_attributes.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/object_styles.h"
#include "shapes/kinds/style_registry.h"
#include "shell/palettes/color_model.h"
#include "shell/palettes/colors_palette.h"
#include "shell/palettes/dash_arrow_palettes.h"
#include "tests/text_edit/text_edit_fixture.h"
#include "text/text_styles.h"

namespace {

// Palette choices are sent through the popup setters, and the tests look at where each one lands.
// With objects selected it goes to their own data; with a text being edited it goes to the
// selected characters; with neither, the arrow type goes to the current setting. Each test first
// notes or sets the current value or table entry that must not change and compares it afterwards.
// The fixture gives the document fresh colour and dash registries and saves the shared arrow
// table, which one test overwrites.
constexpr int32_t kVarArrowStyleIndex = 95;
constexpr int32_t kVarCurrentDash = 96;
constexpr int32_t kVarArrowEnds = 106;

class PaletteApplyTest : public TextEditDocument {
protected:
    // The service thunk is made before the registries and freed after they are disposed of, so it
    // exists for as long as they do.
    void SetUp() override
    {
        TextEditDocument::SetUp();
        MakeServiceThunk();
        ASSERT_EQ(NewColorRegistries(), 0);
        ASSERT_EQ(NewDashRegistry(), 0);
        CopyStartupDefaults();
        std::memcpy(savedArrows_, GetArrowStyleTable(), sizeof savedArrows_);
    }

    void TearDown() override
    {
        // The arrow table outlives a test, so its bytes are copied back whole.
        std::memcpy(GetArrowStyleTable(), savedArrows_, sizeof savedArrows_);
        ActiveDocumentBlock& doc = ActiveDocument();
        // Each pointer is cleared after its registry is disposed of, so that the document keeps no
        // pointer to freed memory.
        for (void** registry : {&doc.namedColorRegistry, &doc.colorPairRegistry, &doc.dashRegistry}) {
            ClusterDispose(static_cast<DCluster*>(*registry));
            *registry = nullptr;
        }
        InitBasalt(nullptr);
        FreeServiceThunk();
        TextEditDocument::TearDown();
    }

    int16_t MakeLine()
    {
        int16_t line = MakeObject(kKindLine, sizeof(LineData));
        auto* data = static_cast<LineData*>(GetObjectDataPtr(line));
        data->h1 = 10;
        data->v1 = 10;
        data->h2 = 60;
        data->v2 = 30;
        return line;
    }

    int16_t MakeArc()
    {
        int16_t arc = MakeShape(kKindArc, 20, 20, 80, 60);
        EXPECT_EQ(AllocObjectData(arc, sizeof(ArcData)), 1);
        // Zeroed data means an arc starts without arrowheads, which the later checks of its ends
        // depend on.
        std::memset(GetObjectDataPtr(arc), 0, sizeof(ArcData));
        return arc;
    }

    // Objects are added to whatever is selected already, and the selection state is set
    // separately, so a test must do both to undo it, as the arrow type test does.
    static void Select(std::initializer_list<int16_t> ids)
    {
        for (int16_t id : ids)
            AddToSelection(id);
        SetSelectionState(kSelectionObjects);
    }

    // The data is looked up again at each use, so no test holds an object pointer across a palette
    // call.
    static ArcData* Arc(int16_t id) { return static_cast<ArcData*>(GetObjectDataPtr(id)); }
    static LineData* Line(int16_t id) { return static_cast<LineData*>(GetObjectDataPtr(id)); }

    // A text being edited, "hello world" with "llo" selected.
    int16_t EditHelloWorld()
    {
        int16_t id = MakeHeadOnlyText();
        // A result of -1 tells the caller that editing did not start; the callers check for it
        // before going on.
        if (BeginTextEdit(id) != id)
            return -1;
        SetRecordText("hello world");
        Record()->selStart = 2;
        Record()->selEnd = 5;
        return id;
    }

    // The 22 bytes by which arrowhead styles are told apart.
    static bool SameStyle(const ArrowRecord& a, const ArrowRecord& b) { return std::memcmp(&a, &b, 22) == 0; }

    uint8_t savedArrows_[kArrowStyleTableCount * sizeof(ArrowRecord)];
};

// Lengths are Fixed, and count serves as the write index while filling: {7, 3, 1, 3} ends with
// count 4. The list must not be longer than the lengths array.
DashRecord Dash(std::initializer_list<int> points)
{
    DashRecord d{};
    for (int p : points)
        d.lengths[d.count++] = p * kFixedOne;
    return d;
}

// The record is zeroed first, so its name length is 0 and the colour counts as unnamed.
ColorStruct Plain(uint16_t red, uint16_t green, uint16_t blue)
{
    RGBColor rgb{red, green, blue};
    ColorStruct c{};
    ColorSpecFromRGB(&rgb, &c);
    return c;
}

TEST_F(PaletteApplyTest, ADashReachesTheSelectionAndLeavesTheTableAndCurrentDash)
{
    int16_t line = MakeLine();
    int16_t rect = MakeShape(kKindRectangle, 10, 40, 60, 80);
    int16_t other = MakeShape(kKindRectangle, 70, 40, 90, 80);
    Select({line, rect});
    // Neither dash used here comes from table entry 3, so a change of the current dash would show.
    SetAppGlobalShort(kVarCurrentDash, 3);
    DashRecord entryZero;
    std::memcpy(&entryZero, DocumentDashTable(), sizeof entryZero);

    DashRecord dash = Dash({7, 3, 1, 3});
    // Result 0 means not found. The new dash must therefore live in the objects themselves, since
    // entry zero of the table is checked to stay the same.
    ASSERT_EQ(FindDashCell(&dash), 0) << "a dash that is not in the table";
    SetDashPopupValue(0, 0, &dash);
    for (int16_t id : {line, rect}) {
        DashRecord got{};
        ASSERT_EQ(GetObjectDash(id, &got), 1) << id;
        EXPECT_EQ(DashRecordsEqual(&got, &dash), 1) << id;
    }
    // The third shape was never selected and must remain solid.
    EXPECT_EQ(IsObjectDashed(other), 0);
    EXPECT_EQ(GetAppGlobalShort(kVarCurrentDash), 3);
    EXPECT_EQ(std::memcmp(&entryZero, DocumentDashTable(), sizeof entryZero), 0);

    // "No Dash" makes both solid, a line included.
    DashRecord none{};
    // A record with count 0 is the solid line.
    SetDashPopupValue(0, 0, &none);
    EXPECT_EQ(IsObjectDashed(line), 0);
    EXPECT_EQ(IsObjectDashed(rect), 0);
    EXPECT_EQ(GetAppGlobalShort(kVarCurrentDash), 3);
}

TEST_F(PaletteApplyTest, AnArrowheadStyleReachesALineAndAnArcAndLeavesTheTable)
{
    ArrowRecord* table = GetArrowStyleTable();
    // The table entry differs from the style applied below, so a write to the table would be
    // noticed.
    table[0] = ArrowRecord{1, 30, 8, 2, 0, 0, 0, 0, 0, 0, 0, {}};
    ArrowRecord first = table[0];
    SetAppGlobalShort(kVarArrowStyleIndex, 2);
    SetAppGlobalShort(kVarArrowEnds, 0);
    int16_t line = MakeLine();
    Line(line)->arrows.labelFont = 7;
    int16_t arc = MakeArc();
    Select({line, arc});

    // The ends field stays 0 here, so the heads found afterwards come from the rule that an object
    // without any gets one at its end.
    ArcArrowSetting setting{};
    setting.arrows = ArrowRecord{0x202, 20, 12, 3, 0, 0, 0, 0, 0, 0, 0, {}};
    SetArrowheadPopupValue(0, 0, &setting);
    EXPECT_TRUE(SameStyle(Line(line)->arrows, setting.arrows));
    // The label font lies outside the 22 compared bytes, which is why it can differ while the
    // styles count as the same.
    EXPECT_EQ(Line(line)->arrows.labelFont, 7) << "the line keeps its label font";
    EXPECT_TRUE(SameStyle(Arc(arc)->arrows, setting.arrows));
    EXPECT_EQ(GetObjectRecord(line)->param2 & 7, 1) << "a line without heads gets one at its end";
    EXPECT_EQ(Arc(arc)->zero, 1);
    EXPECT_TRUE(SameStyle(table[0], first));
    EXPECT_EQ(GetAppGlobalShort(kVarArrowStyleIndex), 2);
}

TEST_F(PaletteApplyTest, TheArrowTypeSetsTheSelectionsEndsOrElseTheCurrentEnds)
{
    SetAppGlobalShort(kVarArrowEnds, 0);
    int16_t line = MakeLine();
    int16_t arc = MakeArc();
    Select({line, arc});
    ArcArrowSetting setting{};
    setting.arrows = GetArrowStyleTable()[0];
    setting.ends = 3;
    SetArrowTypePopupValue(0, 0, &setting);
    // A line keeps its ends in the low bits of param2, and an arc keeps them in the field called
    // zero.
    EXPECT_EQ(GetObjectRecord(line)->param2 & 0xF, 3);
    EXPECT_EQ(Arc(arc)->zero, 3);
    EXPECT_EQ(GetAppGlobalShort(kVarArrowEnds), 0);

    // With nothing selected the same call writes the current ends instead. The line keeps 3 while
    // the global takes 9, so the two targets stay apart.
    ClearSelection();
    SetSelectionState(kSelectionNone);
    setting.ends = 9;
    SetArrowTypePopupValue(0, 0, &setting);
    EXPECT_EQ(GetAppGlobalShort(kVarArrowEnds), 9);
    EXPECT_EQ(GetObjectRecord(line)->param2 & 0xF, 3);
}

TEST_F(PaletteApplyTest, AColourChosenWhileATextIsEditedColoursOnlyTheTextSelection)
{
    int16_t id = EditHelloWorld();
    ASSERT_GT(id, 1);
    ASSERT_EQ(TEEditedObject(), id);
    ColorStruct before{};
    GetCurrentColorSpec(1, &before);

    ColorStruct red = Plain(0xFFFF, 0, 0);
    SetColorPopupValue(0, 0, &red);
    TextStyle style{};
    // The style at an offset is that of the character before it. Offset 4 therefore reads the
    // second "l", inside the selection 2 to 5, while offset 2 reads the "e" in front of it and is
    // not red.
    TEGetStyleAt(4, &style, TEGlobalRecord());
    EXPECT_EQ(style.color.red, 0xFFFF);
    EXPECT_EQ(style.color.green, 0);
    for (int32_t outside : {2, 6, 11}) {
        TEGetStyleAt(outside, &style, TEGlobalRecord());
        EXPECT_NE(style.color.red, 0xFFFF) << outside;
    }

    // A named colour is kept in the style by its index.
    ColorStruct rose = Plain(0xFFFF, 0x8000, 0x8000);
    // The name is a length byte followed by the characters, without a terminating null.
    rose.name[0] = 4;
    std::memcpy(&rose.name[1], "Rose", 4);
    Record()->selStart = 6;
    Record()->selEnd = 8;
    SetColorPopupValue(0, 0, &rose);
    // Offset 8 reads the "o" at index 7, the last character of the selection 6 to 8.
    TEGetStyleAt(8, &style, TEGlobalRecord());
    EXPECT_NE(style.namedColor, 0);
    EXPECT_EQ(style.color.green, 0x8000);
    // The first run keeps its plain red, so a second choice does not spread beyond its own
    // selection.
    TEGetStyleAt(4, &style, TEGlobalRecord());
    EXPECT_EQ(style.namedColor, 0);
    EXPECT_EQ(style.color.red, 0xFFFF);

    ColorStruct after{};
    GetCurrentColorSpec(1, &after);
    EXPECT_EQ(EqualColorSpec(&before, &after), 1) << "the current colour is not changed";
    EndTextEdit();
}

TEST_F(PaletteApplyTest, TheForegroundBoxReadsTheEditedTextSelectionsColour)
{
    int16_t id = EditHelloWorld();
    ASSERT_GT(id, 1);
    ASSERT_EQ(TEEditedObject(), id);
    ColorStruct blue = Plain(0, 0, 0xFFFF);
    SetColorPopupValue(0, 0, &blue);
    // The text object is selected as well, yet the box still reports the colour of the selected
    // characters.
    Select({id});

    ColorStruct got{};
    ASSERT_EQ(GetColorPopupValue(0, 1, &got), 1);
    EXPECT_EQ(got.rgb.blue, 0xFFFF);
    EXPECT_EQ(got.rgb.red, 0);

    // Characters 0 to 8 take in the blue run 2 to 5 and uncoloured text on both sides, so there is
    // no single colour and the result is 0.
    Record()->selStart = 0;
    Record()->selEnd = 8;
    EXPECT_EQ(GetColorPopupValue(0, 1, &got), 0) << "two colours are no one colour";
    // Editing ends before the fixture takes the document down.
    EndTextEdit();
}

} // namespace
