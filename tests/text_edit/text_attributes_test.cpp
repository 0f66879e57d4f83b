// Text attributes: the change-of-case commands and the attribute records.
#include <gtest/gtest.h>

#include <string>

#include "tests/text_edit/text_edit_fixture.h"
#include "text/attribute_changes.h"
#include "text/text_attributes.h"
#include "text/text_attributes_menus.h"

namespace {

class TextAttributesTest : public TextEditDocument {};

TEST_F(TextAttributesTest, CaseCommandsChangeOnlyTheSelectedLetters)
{
    struct Case {
        const char* text;
        int32_t start, end;
        int16_t code;
        const char* expected;
    } cases[] = {
        {"hello WORLD", 0, 11, 14, "hello World"},  // the first letter is not raised
        {"x hello WORLD", 1, 13, 14, "x Hello World"},
        {"ab\rcd\tef", 0, 8, 14, "ab\rCd\tEf"},
        {"MiXeD 42!", 0, 9, 12, "mixed 42!"},
        {"MiXeD 42!", 2, 5, 13, "MiXED 42!"},
        {"\xC4\xE4 aZ", 0, 5, 13, "\xC4\xE4 AZ"},   // only A-Z and a-z change
        {"abc", 2, 1, 13, "abc"},                   // a reversed selection is empty
    };
    for (const Case& c : cases) {
        int16_t id = MakeHeadOnlyText();
        ASSERT_EQ(BeginTextEdit(id), id);
        SetRecordText(c.text);
        Record()->selStart = c.start;
        Record()->selEnd = c.end;
        TEChangeCase(c.code);
        EXPECT_EQ(RecordText(), c.expected) << c.text << " code " << c.code;
        EndTextEdit();
    }
}

TEST_F(TextAttributesTest, CaseCommandsNeedAnEditedText)
{
    int16_t id = MakeHeadOnlyText();
    ASSERT_EQ(BeginTextEdit(id), id);
    SetRecordText("abc");
    Record()->selEnd = 3;
    SetAppGlobalShort(46, -1);
    TEChangeCase(13);
    EXPECT_EQ(RecordText(), "abc");
}

TEST_F(TextAttributesTest, AlignmentIsStoredInTheRecord)
{
    TESetAlignment(-1, TEGlobalRecord());
    EXPECT_EQ(+Record()->justification, -1);
    TESetAlignment(4, 0);
    EXPECT_EQ(+Record()->justification, -1);
}

} // namespace

#include "core/services.h"
#include "document/font_table.h"
#include "document/system_font_list.h"
#include "document/selection.h"
#include "shapes/kinds/line_objects.h"
#include "text/text_layout.h"
#include "text/text_object_data.h"
#include "text/text_selection.h"
#include "text/text_styles.h"

namespace {

// A document with fonts, and text objects written by the editing session.
class AttributeCommandTest : public TextEditDocument {
protected:
    void SetUp() override
    {
        TextEditDocument::SetUp();
        MakeServiceThunk();
        BuildSystemFontList();
        ASSERT_EQ(CreateDocFontTable(), 0);
        TextAttributeSet a{};
        a.font = FontNumber("Arial");
        a.size = 12;
        a.lineSpacing = kFixedOne;
        a.scale = kFixedOne;
        SetCurrentTextAttributes(a);
        SetAppGlobalShort(43, -1);
        SetPendingStyleMode(0);
    }
    void TearDown() override
    {
        DisposeDocFontTable();
        TextEditDocument::TearDown();
    }

    static int16_t FontNumber(const char* name)
    {
        char counted[64] = {};
        counted[0] = static_cast<char>(std::strlen(name));
        std::memcpy(counted + 1, name, std::strlen(name));
        int16_t number = 0;
        GetFontNumber(counted, &number);
        return number;
    }

    // A text object holding the characters in one style of the current
    // attributes, committed.
    int16_t MakeWrittenText(const std::string& text)
    {
        int16_t id = MakeHeadOnlyText(12);
        EXPECT_EQ(BeginTextEdit(id), id);
        auto* style = static_cast<TextStyle*>(HLock(Record()->styleTable));
        style->font = CurrentTextAttributes().font;
        SetRecordText(text);
        Handle record = TEGlobalRecord();
        TECalTextFor(record);
        EXPECT_EQ(EndTextEdit(), 0);
        return id;
    }
    static void TECalTextFor(Handle record) { TERecalcFrom(record, 0); }

    // The styles of a written text's data, run by run.
    static std::vector<TextStyle> StoredRunStyles(int16_t id)
    {
        TextLayoutState state;
        std::vector<TextStyle> out;
        if (ParseTextObjectData(id, &state) != 0)
            return out;
        const StyleRun* runs = TEStyleRuns(state.styleRecord);
        for (int i = 0; i < state.styleRecord->runCount; ++i)
            out.push_back(state.styleTable[runs[i].styleIndex]);
        return out;
    }
};

TEST_F(AttributeCommandTest, WithNothingSelectedTheDefaultsChange)
{
    TextAttributeCommand(1, 1);
    EXPECT_EQ(+CurrentTextAttributes().face, 1);
    TextAttributeCommand(1, 1);
    EXPECT_EQ(+CurrentTextAttributes().face, 0) << "bold twice toggles";

    TextAttributeSet a = CurrentTextAttributes();
    a.face = 3;
    a.baselineShift = 2 * kFixedOne;
    a.caseFlags = kCaseAllCaps;
    SetCurrentTextAttributes(a);
    TextAttributeCommand(1, 0);
    a = CurrentTextAttributes();
    EXPECT_EQ(+a.face, 0);
    EXPECT_EQ(+a.baselineShift, 0);
    EXPECT_EQ(+a.caseFlags, 0u) << "plain clears faces, shift and case";

    struct Case {
        int16_t code, value;
        Fixed spacing, leading;
        int16_t justification, size, font;
    } cases[] = {
        {40, 768, kFixedOne + kFixedOne / 2, 0, 0, 12, -2},
        {40, 1024 + 3, 2 * kFixedOne, 3 * kFixedOne, 0, 12, -2},
        {40, 512 + 0xFE, kFixedOne, -2 * kFixedOne, 0, 12, -2},
        {14, 2, kFixedOne, 0, 4, 12, -2},
        {14, -1, kFixedOne, 0, -1, 12, -2},
        {100, 30, kFixedOne, 0, 0, 30, -2},
        {7, 0, kFixedOne, 0, 0, 11, -2},
        {8, 0, kFixedOne, 0, 0, 13, -2},
        {99, 5, kFixedOne, 0, 0, 12, 5},
    };
    for (const Case& c : cases) {
        TextAttributeSet start{};
        start.font = 2;
        start.size = 12;
        start.lineSpacing = kFixedOne;
        SetCurrentTextAttributes(start);
        EXPECT_EQ(TextAttributeCommand(c.code, c.value), 0);
        TextAttributeSet now = CurrentTextAttributes();
        EXPECT_EQ(+now.lineSpacing, c.spacing) << c.code << " " << c.value;
        EXPECT_EQ(+now.extraLeading, c.leading) << c.code << " " << c.value;
        EXPECT_EQ(+now.justification, c.justification) << c.code << " " << c.value;
        EXPECT_EQ(+now.size, c.size) << c.code << " " << c.value;
        EXPECT_EQ(+now.font, c.font == -2 ? 2 : c.font) << c.code << " " << c.value;
    }
    TextAttributeSet tiny{};
    tiny.size = 1;
    SetCurrentTextAttributes(tiny);
    TextAttributeCommand(7, 0);
    EXPECT_EQ(+CurrentTextAttributes().size, 1) << "never below 1";

    // A leading increment only adds to the extra leading.
    Fixed increment = kFixedOne / 2;
    std::memcpy(AppGlobalAddress(204), &increment, sizeof increment);
    TextAttributeSet plain{};
    plain.lineSpacing = kFixedOne;
    SetCurrentTextAttributes(plain);
    TextAttributeCommand(40, 1024);
    EXPECT_EQ(+CurrentTextAttributes().lineSpacing, kFixedOne);
    EXPECT_EQ(+CurrentTextAttributes().extraLeading, kFixedOne / 2);
    increment = 0;
    std::memcpy(AppGlobalAddress(204), &increment, sizeof increment);
}

TEST_F(AttributeCommandTest, APendingChangeGoesToTheDefaultsThroughItsMode)
{
    SetPendingStyleMode(kModeSize);
    PendingTextSpec()->style.size = 40;
    PendingTextSpec()->style.font = 9;
    TextAttributeCommand(64, 0);
    EXPECT_EQ(+CurrentTextAttributes().size, 40);
    EXPECT_NE(+CurrentTextAttributes().font, 9) << "only the parts the mode names";
}

TEST_F(AttributeCommandTest, QueryingSeveralObjectsGivesMixedValues)
{
    AddToSelection(MakeShape(kKindRectangle, 0, 0, 10, 10));
    AddToSelection(MakeShape(kKindRectangle, 20, 0, 30, 10));
    SetAppGlobalShort(43, 1);
    TextAttributeSet out{};
    GetTextSelectionAttributes(reinterpret_cast<TextAttributes*>(&out));
    EXPECT_EQ(+out.font, -1);
    EXPECT_EQ(+out.size, 0);
    EXPECT_EQ(+out.face, 0);
    EXPECT_EQ(+out.justification, 3);
    EXPECT_EQ(SelectionUniformFlags(), 0u);
}

TEST_F(AttributeCommandTest, ACommandOnASelectedTextChangesItsCharactersNotTheDefaults)
{
    int16_t id = MakeWrittenText("Hello");
    ASSERT_EQ(StoredRunStyles(id).size(), 1u);
    int16_t courier = FontNumber("Courier New");
    AddToSelection(id);
    SetAppGlobalShort(43, 1);
    TextAttributeSet before = CurrentTextAttributes();
    TextAttributeCommand(99, courier);
    EXPECT_EQ(+CurrentTextAttributes().font, before.font) << "a command on a selection keeps the defaults";
    std::vector<TextStyle> styles = StoredRunStyles(id);
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(+styles[0].font, courier);
    EXPECT_EQ(TEEditedObject(), -1);

    TextAttributeCommand(100, 30);
    EXPECT_EQ(StoredRunStyles(id)[0].size, 30);

    // The query of one selected text reads its common attributes.
    TextAttributeSet out{};
    GetTextSelectionAttributes(reinterpret_cast<TextAttributes*>(&out));
    EXPECT_EQ(+out.font, courier);
    EXPECT_EQ(+out.size, 30);
    EXPECT_EQ(TEEditedObject(), -1) << "the query leaves no text open";

    // Justification 10 marks the text as raw PostScript.
    TextAttributeCommand(14, 10);
    TextAttributes head;
    std::memcpy(&head, GetObjectDataPtr(id), sizeof head);
    EXPECT_EQ(+head.transformKind, kTextRawPostScript);
    EXPECT_EQ(+head.justification, 0);
}

TEST_F(AttributeCommandTest, BoldOnABoldSelectionRemovesBold)
{
    int16_t id = MakeWrittenText("Hello");
    ASSERT_EQ(BeginTextEdit(id), id);
    Handle record = TEGlobalRecord();
    TESetSelection(0, 5, &record);
    TextStyle bold{};
    bold.face = 1;
    TESetStyle(kModeFace, &bold, 0, &record);
    TextAttributeCommand(1, 1);
    TextAttributeSet out{};
    TEGetEditAttributes(reinterpret_cast<TextAttributes*>(&out));
    EXPECT_EQ(+out.face, 0);
    TextAttributeCommand(1, 1);
    TEGetEditAttributes(reinterpret_cast<TextAttributes*>(&out));
    EXPECT_EQ(+out.face, 1);
    EndTextEdit();
}

TEST_F(AttributeCommandTest, AForeColourRecoloursATextAndKeepsTheCurrentColour)
{
    int16_t id = MakeWrittenText("Hi");
    RGBColor current = CurrentTextAttributes().color;
    const uint16_t green[3] = {0, 0xFFFF, 0};
    std::memcpy(AppGlobalAddress(155), green, 6);
    AddToSelection(id);
    ApplyToSelection(kAttributeForeColor);
    std::vector<TextStyle> styles = StoredRunStyles(id);
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(+styles[0].color.green, 0xFFFF);
    EXPECT_EQ(+styles[0].color.red, 0);
    RGBColor after = CurrentTextAttributes().color;
    EXPECT_EQ(std::memcmp(&after, &current, sizeof current), 0);
}

TEST_F(AttributeCommandTest, MeasurementLabelsTakeFontAndSize)
{
    int16_t line = MakeObject(kKindLine, sizeof(LineData));
    auto* data = static_cast<LineData*>(GetObjectDataPtr(line));
    data->h2 = 50;
    GetObjectRecord(line)->param2 = kLineLabel;
    TextAttributeSet a = CurrentTextAttributes();
    a.size = 18;
    SetCurrentTextAttributes(a);
    ApplyTextAttributeToTree(line, 3);
    data = static_cast<LineData*>(GetObjectDataPtr(line));
    EXPECT_EQ(+data->arrows.labelSize, 18);
    ApplyTextAttributeToTree(line, 4);
    EXPECT_EQ(static_cast<LineData*>(GetObjectDataPtr(line))->arrows.labelFont, a.font);

    // A line without label keeps its arrows.
    int16_t bare = MakeObject(kKindLine, sizeof(LineData));
    ApplyTextAttributeToTree(bare, 3);
    EXPECT_EQ(static_cast<LineData*>(GetObjectDataPtr(bare))->arrows.labelSize, 0);
}

TEST_F(AttributeCommandTest, TheTextMenusFillThePendingChangeAndRunTheCommand)
{
    DoJustifyCommand(4, nullptr);
    EXPECT_EQ(+CurrentTextAttributes().justification, 4) << "Full";
    DoJustifyCommand(1, nullptr);
    EXPECT_EQ(+CurrentTextAttributes().justification, -1) << "Right";

    DoStyleCommand(2, nullptr);
    EXPECT_EQ(+CurrentTextAttributes().face, 1) << "Bold";
    DoStyleCommand(1, nullptr);
    EXPECT_EQ(+CurrentTextAttributes().face, 0) << "Plain";

    TextAttributeSet a = CurrentTextAttributes();
    a.lineSpacing = kFixedOne;
    a.extraLeading = 0;
    SetCurrentTextAttributes(a);
    DoLeadingCommand(6, nullptr);
    EXPECT_EQ(+CurrentTextAttributes().extraLeading, kFixedOne / 2) << "Loosen";
    EXPECT_EQ(+CurrentTextAttributes().lineSpacing, kFixedOne);
    Fixed increment = -1;
    std::memcpy(&increment, AppGlobalAddress(204), sizeof increment);
    EXPECT_EQ(increment, 0) << "the leading step is put back";
    DoLeadingCommand(2, nullptr);
    EXPECT_EQ(+CurrentTextAttributes().lineSpacing, kFixedOne + kFixedOne / 2);

    DoKerningCommand(1, nullptr);
    EXPECT_EQ(PendingStyleMode(), 0x18u << 16);
    EXPECT_EQ(+PendingTextSpec()->style.tracking, -9362);
    EXPECT_LT(+CurrentTextAttributes().tracking, 0) << "Very Tight";
    DoKerningCommand(3, nullptr);
    EXPECT_EQ(+CurrentTextAttributes().tracking, 0) << "Normal";
}

TEST_F(AttributeCommandTest, LoosenWithACaretInsideTheTextActsOnTheCharacterBeforeIt)
{
    int16_t id = MakeWrittenText("abcd");
    ASSERT_EQ(BeginTextEdit(id), id);
    Handle record = TEGlobalRecord();
    TESetSelection(2, 2, &record);
    DoKerningCommand(8, nullptr);
    EXPECT_EQ(+Record()->selStart, 2);
    EXPECT_EQ(+Record()->selEnd, 2);
    const auto* styles = static_cast<const TextStyleRecord*>(HLock(Record()->styleRecord));
    const auto* table = static_cast<const TextStyle*>(HLock(Record()->styleTable));
    ASSERT_GE(styles->runCount, 2);
    const StyleRun* runs = TEStyleRuns(styles);
    int32_t trackedStart = -1;
    for (int i = 0; i < styles->runCount; ++i)
        if (table[runs[i].styleIndex].tracking != 0)
            trackedStart = static_cast<int32_t>(runs[i].start);
    EXPECT_EQ(trackedStart, 1) << "only the b is loosened";
    EndTextEdit();
}

} // namespace
