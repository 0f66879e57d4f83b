// Opening text objects into the edit record and writing them back.
#include <gtest/gtest.h>

#include "document/object_fields.h"
#include "document/object_table.h"
#include "tests/text_edit/text_edit_fixture.h"

namespace {

class TextEditTest : public TextEditDocument {};

TEST_F(TextEditTest, AHeadOnlyTextOpensWithOneStyleFromItsHead)
{
    int16_t id = MakeHeadOnlyText(18);
    ObjectRecord* o = GetObjectRecord(id);
    o->foreColor[0] = 0x1234;
    o->colorPair = 3;
    o->drawMode = 2;
    // Opening changes the object too: its draw mode 2 becomes 2 + 8 = 10, and the record takes
    // over the same value.
    ASSERT_EQ(BeginTextEdit(id), id);
    EXPECT_EQ(TEEditedObject(), id);
    EXPECT_EQ(GetObjectRecord(id)->drawMode, 10) << "pattern modes from 8 on";
    TextEditRecord* r = Record();
    EXPECT_EQ(+r->textMode, 10);
    EXPECT_EQ(+r->textLength, 0);
    EXPECT_EQ(+r->destination.left, 10);
    EXPECT_EQ(+r->destination.bottom, 40);
    EXPECT_EQ(+r->lineSpacing, kFixedOne);
    EXPECT_EQ(TELineStarts(r)[1], 1);
    EXPECT_NE(r->layoutFlags & kLayoutFontMissing, 0u);
    const auto* styles = static_cast<const TextStyleRecord*>(HLock(r->styleRecord));
    ASSERT_EQ(+styles->runCount, 1);
    // No characters still means one run from 0, closed by a sentinel at 0 + 1.
    EXPECT_EQ(+TEStyleRuns(styles)[1].start, 1u);
    EXPECT_EQ(+TEStyleRuns(styles)[1].styleIndex, kStyleRunSentinel);
    EXPECT_EQ(+styles->styleTable, +r->styleTable) << "the style record points at the record's own blocks";
    const auto* style = static_cast<const TextStyle*>(HLock(r->styleTable));
    EXPECT_EQ(+style->size, 18);
    EXPECT_EQ(+style->referenceCount, 1);
    EXPECT_EQ(+style->color.red, 0x1234);
    EXPECT_EQ(+style->namedColor, 3);
    EXPECT_NE(style->lineHeight & kStyleFontMissing, 0);
    // A denominator left at zero would make the scale a division by zero.
    EXPECT_EQ(+style->scaleDenominatorV, 1);
}

TEST_F(TextEditTest, CommitWritesTheExtendedLayoutAndOpeningItReproducesTheRecord)
{
    int16_t id = MakeHeadOnlyText();
    ASSERT_EQ(BeginTextEdit(id), id);
    SetRecordText("Hello");
    TextEditRecord* r = Record();
    // SetRecordText does not lay the text out, so the test enters one line by hand, from character
    // 0 to 5. Values unlike the defaults show below that the layout is read back and not computed
    // again.
    r->lineCount = 1;
    TELineStarts(r)[1] = 5;
    r->extraLeading = 3 * kFixedOne;
    r->justification = 1;
    r->destination.right = 150;
    // A fraction is planted in the object before the commit, to show that writing the new right
    // edge of 150 leaves it untouched.
    GetObjectRecord(id)->boundsFrac[2] = 0x8000;
    ASSERT_EQ(EndTextEdit(), 0);
    EXPECT_EQ(TEEditedObject(), -1);

    TextAttributes h = HeadOf(id);
    EXPECT_EQ(+h.layoutMark, kExtendedTextMark);
    EXPECT_EQ(+h.textLength, 5u);
    EXPECT_EQ(+h.justification, 1);
    EXPECT_EQ(+h.lineMetricsSize, 16u);
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
    // The characters follow the 38-byte head directly.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data) + 38, 5), "Hello");
    // Five characters are padded to six, so the blocks after them begin at an even offset. The
    // extended header comes behind the style record, the style table and the line metrics, and its
    // place has to be computed from the sizes in the head.
    uint32_t headerAt = 38 + 6 + h.styleRecordSize + h.styleTableSize + h.lineMetricsSize;
    TextExtendedHeader header;
    std::memcpy(&header, data + headerAt, sizeof header);
    EXPECT_EQ(std::memcmp(header.tag, kExtendedHeaderTag, 4), 0);
    EXPECT_EQ(+header.version, 2);
    // One line needs two 4-byte starts, 0 and 5.
    EXPECT_EQ(+header.lineStartsSize, 8u);
    EXPECT_EQ(+header.lineFlagsSize, 4u);
    EXPECT_EQ(+header.extraLeading, 3 * kFixedOne);
    EXPECT_EQ(GetObjectRecord(id)->bounds[2], 150);
    EXPECT_EQ(GetObjectRecord(id)->boundsFrac[2], 0x8000) << "fractions are not written";

    // The stored layout is taken as it is.
    ASSERT_EQ(BeginTextEdit(id), id);
    r = Record();
    EXPECT_EQ(RecordText(), "Hello");
    EXPECT_EQ(+r->lineCount, 1);
    EXPECT_EQ(TELineStarts(r)[1], 5);
    EXPECT_EQ(+r->extraLeading, 3 * kFixedOne);
    EXPECT_EQ(+r->justification, 1);
    EXPECT_EQ(+r->destination.right, 150);
    // The style record contains a handle to the style table. One saved with the data means nothing
    // in a later session, so opening has to replace it with the handle of the current block.
    EXPECT_EQ(+static_cast<const TextStyleRecord*>(HLock(r->styleRecord))->styleTable, +r->styleTable);
    EXPECT_EQ(EndTextEdit(), 0);
}

TEST_F(TextEditTest, EmptyTextsAreDeletedAtCommit)
{
    struct Case {
        const char* text;
        // A text of one space counts as empty and two spaces do not. The answer -1 goes with the
        // object being deleted, which the kind check below tests in both directions.
        int16_t answer;
    } cases[] = {{"", -1}, {" ", -1}, {"  ", 0}, {"x", 0}};
    for (const Case& c : cases) {
        int16_t id = MakeHeadOnlyText();
        ASSERT_EQ(BeginTextEdit(id), id);
        SetRecordText(c.text);
        EXPECT_EQ(EndTextEdit(), c.answer) << '"' << c.text << '"';
        EXPECT_EQ(GetObjectKind(id) == kKindText, c.answer == 0) << '"' << c.text << '"';
    }
    // While the keep-empty flag is set the object stays.
    int16_t id = MakeHeadOnlyText();
    ASSERT_EQ(BeginTextEdit(id), id);
    TESetKeepEmpty(1);
    // The flag saves the object but does not change the answer, so a caller cannot tell from -1
    // alone that the object is gone.
    EXPECT_EQ(EndTextEdit(), -1);
    // The flag is not part of the object, so it is cleared here before it can affect a later
    // commit.
    TESetKeepEmpty(0);
    EXPECT_EQ(GetObjectKind(id), kKindText);
}

TEST_F(TextEditTest, NothingEditedAndNotATextChangeNothing)
{
    // Committing with nothing open counts as success.
    EXPECT_EQ(EndTextEdit(), 0);
    int16_t rect = MakeShape(kKindRectangle, 0, 0, 10, 10);
    EXPECT_EQ(BeginTextEdit(rect), -1);
    EXPECT_EQ(TEEditedObject(), -1);
    EXPECT_EQ(GetObjectKind(rect), kKindRectangle);
}

TEST_F(TextEditTest, ASecondOpenCommitsTheFirst)
{
    int16_t a = MakeHeadOnlyText();
    int16_t b = MakeHeadOnlyText();
    ASSERT_EQ(BeginTextEdit(a), a);
    SetRecordText("first");
    // The first text is committed inside this call, so its head already shows five characters
    // while the record holds the empty second text.
    ASSERT_EQ(BeginTextEdit(b), b);
    EXPECT_EQ(+HeadOf(a).textLength, 5u);
    EXPECT_EQ(+HeadOf(a).layoutMark, kExtendedTextMark);
    EXPECT_EQ(RecordText(), "");
}

TEST_F(TextEditTest, DamagedDataIsRefused)
{
    // The head claims 200 characters, but the data end right after it.
    TextAttributes tooLong = Head(0, 12, 200);
    TextAttributes runsTooLong = Head(0, 12, 2);
    // Here the two characters are present, so it is the style record of 5000 bytes that reaches
    // past the end of the data.
    runsTooLong.styleRecordSize = 5000;
    // Twenty bytes are fewer than the 38 of a head, so not even the sizes in it can be read in
    // full.
    std::vector<uint8_t> shortHead(20, 0);
    std::vector<std::vector<uint8_t>> cases = {Bytes(&tooLong, sizeof tooLong), shortHead};
    std::vector<uint8_t> withRuns = Bytes(&runsTooLong, sizeof runsTooLong);
    withRuns.insert(withRuns.end(), {'a', 'b'});
    cases.push_back(withRuns);
    for (const auto& data : cases) {
        int16_t id = MakeText(data);
        EXPECT_EQ(BeginTextEdit(id), -1);
        // A refused text must not remain as the edited object, or the next commit would write into
        // it.
        EXPECT_EQ(TEEditedObject(), -1);
    }
}

// An older text: 4-byte runs, 18-byte styles, a tab, and a trailer.
std::vector<uint8_t> OlderText(bool trailer)
{
    // The layout mark stays zero and no extended header follows, unlike in the data a commit
    // writes.
    TextAttributes h{};
    h.size = 12;
    h.textLength = 3;
    // Two 4-byte entries follow the 20-byte head: the one run and its sentinel.
    h.styleRecordSize = 20 + 4 * 2;
    h.styleTableSize = 18;
    h.lineMetricsSize = 8;
    std::vector<uint8_t> data(reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + sizeof h);
    // The three characters get no pad byte, so the style record starts at an odd distance from the
    // head.
    data.insert(data.end(), {'a', 9, 'b'});
    uint8_t record[28] = {};
    // The counts are two bytes each with the low byte first, so setting one byte is enough.
    record[0] = 1; // one run
    record[2] = 1; // one style
    // Each pair is a start and a style index. The sentinel stands at 3 + 1 = 4 with the index
    // 0xFFFF.
    const uint16_t runs[4] = {0, 0, 4, 0xFFFF};
    std::memcpy(record + 20, runs, sizeof runs);
    data.insert(data.end(), record, record + sizeof record);
    TextStyle style{};
    style.referenceCount = 1;
    style.font = 7;
    style.size = 12;
    style.color = RGBColor{1, 2, 3};
    // The older style is the first 18 bytes of the present one, so the rest of the structure is
    // not written.
    data.insert(data.end(), reinterpret_cast<uint8_t*>(&style), reinterpret_cast<uint8_t*>(&style) + 18);
    data.insert(data.end(), 8, 0);
    if (trailer)
        data.insert(data.end(), 20, 0);
    return data;
}

TEST_F(TextEditTest, OlderDataIsConvertedOnOpening)
{
    int16_t id = MakeText(OlderText(true));
    ASSERT_EQ(BeginTextEdit(id), id);
    TextEditRecord* r = Record();
    EXPECT_EQ(RecordText(), "a b") << "tabs become spaces";
    // The box made by MakeText ends at 110, and the conversion moves that edge to 110 + 3 = 113.
    EXPECT_EQ(+r->destination.right, 113) << "3 points wider";
    const auto* styles = static_cast<const TextStyleRecord*>(HLock(r->styleRecord));
    // The two entries grow from 4 to 6 bytes each, which gives 20 + 12 + 12 = 44 bytes with the 12
    // added behind them.
    EXPECT_EQ(GetHandleSize(r->styleRecord), 20 + 6 * 2 + 12);
    EXPECT_EQ(+TEStyleRuns(styles)[0].start, 0u);
    EXPECT_EQ(+TEStyleRuns(styles)[0].styleIndex, 0);
    EXPECT_EQ(+TEStyleRuns(styles)[1].start, 4u) << "the sentinel at length + 1";
    EXPECT_EQ(+TEStyleRuns(styles)[1].styleIndex, kStyleRunSentinel);
    ASSERT_EQ(GetHandleSize(r->styleTable), 50);
    const auto* style = static_cast<const TextStyle*>(HLock(r->styleTable));
    EXPECT_EQ(+style->size, 12);
    EXPECT_EQ(+style->color.blue, 3);
    EXPECT_EQ(+style->font, 0) << "older font numbers map to the first font";
    // The scale lies beyond the 18 stored bytes, so the conversion has to supply it. It must be 1
    // over 1, as zeroes would give no valid ratio.
    EXPECT_EQ(+style->scaleNumeratorH, 1);
    EXPECT_EQ(+style->scaleDenominatorV, 1);
    EXPECT_EQ(+style->tracking, 0);
    EXPECT_GE(+r->lineCount, 1) << "the converted text is laid out again";
    // The start after the last line equals the text length, however many lines the new layout
    // makes.
    EXPECT_EQ(+TELineStarts(r)[r->lineCount], 3);
    const auto* ruler = static_cast<const TabRuler*>(HLock(r->tabRuler));
    EXPECT_EQ(+ruler->interval, 36 * kFixedOne);
    EXPECT_EQ(+ruler->stopCount, 0);
    // Without a trailer the spacing is single.
    int16_t bare = MakeText(OlderText(false));
    // This also commits the first converted text, which is still open.
    ASSERT_EQ(BeginTextEdit(bare), bare);
    EXPECT_EQ(+Record()->lineSpacing, kFixedOne);
    EXPECT_EQ(+Record()->extraLeading, 0);
}

TEST_F(TextEditTest, ASizedRecordHasTheHeadsBlockSizes)
{
    TextAttributes h = Head(0, 12, 7);
    h.styleRecordSize = 44;
    h.styleTableSize = 100;
    h.lineMetricsSize = 24;
    Handle record = TEGlobalRecord();
    // No object is opened: the head alone decides how large the blocks of the record become. Their
    // contents are not filled in by what is checked here.
    TESizeForObject(&record, reinterpret_cast<const uint8_t*>(&h));
    EXPECT_EQ(MemError(), 0);
    TextEditRecord* r = Record();
    EXPECT_EQ(GetHandleSize(r->text), 7);
    EXPECT_EQ(GetHandleSize(r->styleRecord), 44);
    EXPECT_EQ(GetHandleSize(r->styleTable), 100);
    EXPECT_EQ(GetHandleSize(r->lineMetrics), 24);
    EXPECT_EQ(GetHandleSize(r->computedTabs), 0);
    EXPECT_EQ(GetHandleSize(r->tabRuler), 6);
}

TEST_F(TextEditTest, DefaultsGoOnlyToAnEmptyRecord)
{
    TextAttributeSet a = CurrentTextAttributes();
    a.lineSpacing = 2 * kFixedOne;
    a.extraLeading = 4 * kFixedOne;
    a.tracking = kFixedOne / 2;
    // One and a half, which the style holds as a fraction.
    a.scale = kFixedOne + kFixedOne / 2;
    a.baselineShift = -kFixedOne;
    a.caseFlags = kCaseSmallCaps;
    SetCurrentTextAttributes(a);
    TheDocumentState().foreColor = StoredRGBColor{9, 8, 7};
    int16_t id = MakeHeadOnlyText();
    ASSERT_EQ(BeginTextEdit(id), id);
    EXPECT_EQ(ApplyTextDefaults(TEGlobalRecord()), 0);
    TextEditRecord* r = Record();
    EXPECT_EQ(+r->lineSpacing, 2 * kFixedOne);
    EXPECT_EQ(+r->extraLeading, 4 * kFixedOne);
    const auto* style = static_cast<const TextStyle*>(HLock(r->styleTable));
    EXPECT_EQ(+style->tracking, kFixedOne / 2);
    // Comparing crosswise accepts any fraction equal to 3/2, whatever terms it is stored in.
    EXPECT_EQ(+style->scaleNumeratorH * 2, style->scaleDenominatorH * 3);
    EXPECT_EQ(+style->scaleNumeratorV, style->scaleNumeratorH);
    EXPECT_EQ(+style->baselineShift, -kFixedOne);
    EXPECT_EQ(+style->caseFlags, kCaseSmallCaps);
    EXPECT_EQ(+style->color.red, 9);

    // A single character is enough to make the record count as used, so the spacing of 3 set next
    // is not applied and 2 remains.
    SetRecordText("x");
    a.lineSpacing = 3 * kFixedOne;
    SetCurrentTextAttributes(a);
    ApplyTextDefaults(TEGlobalRecord());
    EXPECT_EQ(+Record()->lineSpacing, 2 * kFixedOne) << "a text that has characters keeps its own";
}

} // namespace

namespace {

// The owner links to the text, and the effect data keep the box the picture was made from. A test
// calls EditAttachedText, then BeginTextEdit on the text, then SwapInAttachedText; the commit
// afterwards settles what the owner's slot holds.
class AttachedTextTest : public TextEditDocument {
protected:
    // A picture made from a text: the picture carries the text in its link.
    void MakeOwner()
    {
        text_ = MakeHeadOnlyText();
        owner_ = MakeShape(kKindPicture, 10, 10, 210, 70);
        ObjectRecord* o = GetObjectRecord(owner_);
        o->linked = text_;
        o->attachFlag = 0;
        o->foreColor[0] = 0x4444;
        // The two objects get different colours, so a test can see whose colours the text shows
        // after the swap.
        GetObjectRecord(text_)->foreColor[0] = 0x1111;
        // The effect's data keeps the text's box it was made from.
        int16_t effect = MakeObject(kKindEffectData, 16);
        // The order is top, left, bottom, right, so the source box is 30 points high and 100 wide.
        LongRect source{Pts(10), Pts(10), Pts(40), Pts(110)};
        std::memcpy(GetObjectDataPtr(effect), &source, sizeof source);
        // The owner's record is looked up again because making the effect object may have moved
        // the object table.
        GetObjectRecord(owner_)->effectData = effect;
    }
    int16_t text_ = 0;
    int16_t owner_ = 0;
};

TEST_F(AttachedTextTest, TheTextIsEditedInTheOwnersSlotAndReturnsToItsOwn)
{
    MakeOwner();
    ASSERT_EQ(EditAttachedText(owner_, 0), 1);
    // The picture's size ratios against the text's box: 60/30 high, 200/100 wide.
    Fixed ratios[2];
    // EditAttachedText leaves the ratios in the text's colour field, height first: 70 - 10 = 60
    // over 30, then 210 - 10 = 200 over 100, both 2.
    std::memcpy(ratios, GetObjectRecord(text_)->foreColor, sizeof ratios);
    EXPECT_EQ(ratios[0], 2 * kFixedOne);
    EXPECT_EQ(ratios[1], 2 * kFixedOne);
    // The ratios have overwritten the text's colour, so it is put back before the text is opened.
    std::memset(GetObjectRecord(text_)->foreColor, 0, 12);
    GetObjectRecord(text_)->foreColor[0] = 0x1111;

    ASSERT_EQ(BeginTextEdit(text_), text_);
    // The swap comes after the text is open. The objects trade slots, the edited object becomes
    // the owner's id, and global 194 keeps the text's own id until the commit clears it.
    SwapInAttachedText(owner_, text_);
    EXPECT_EQ(TEEditedObject(), owner_);
    EXPECT_EQ(GetAppGlobalShort(194), text_);
    EXPECT_EQ(GetObjectKind(owner_), kKindText) << "the text sits in the owner's slot";
    EXPECT_EQ(GetObjectKind(text_), kKindPicture);
    EXPECT_EQ(GetObjectRecord(owner_)->foreColor[0], 0x4444) << "the text shows the owner's colours";

    SetRecordText("edited");
    ASSERT_EQ(EndTextEdit(), 0);
    EXPECT_EQ(TEEditedObject(), -1);
    EXPECT_EQ(GetAppGlobalShort(194), 0);
    // The effect data holds no frame to redo the picture with: the owner's
    // place holds the edited text, in the owner's colours.
    EXPECT_EQ(GetObjectKind(owner_), kKindText);
    // The link is cleared, since the slot now holds the text itself and must not refer to another
    // one.
    EXPECT_EQ(GetObjectRecord(owner_)->linked, 0);
    EXPECT_EQ(+HeadOf(owner_).textLength, 6u) << "the edit is written into the text";
    EXPECT_EQ(GetObjectRecord(owner_)->foreColor[0], 0x4444);
}

TEST_F(AttachedTextTest, AnOwnerWithoutEffectDataBecomesItsEditedText)
{
    MakeOwner();
    GetObjectRecord(owner_)->effectData = 0;
    // The effect flag is set although the data are gone, so the outcome cannot rest on the flag
    // alone.
    GetObjectRecord(owner_)->flags = static_cast<uint16_t>(GetObjectRecord(owner_)->flags | kObjectEffect);
    ASSERT_EQ(EditAttachedText(owner_, 0), 1);
    ASSERT_EQ(BeginTextEdit(text_), text_);
    SwapInAttachedText(owner_, text_);
    SetRecordText("edited");
    ASSERT_EQ(EndTextEdit(), 0);
    // Nothing can redo the picture: the owner's place holds the text.
    EXPECT_EQ(GetObjectKind(owner_), kKindText);
    EXPECT_EQ(+HeadOf(owner_).textLength, 6u);
}

TEST_F(AttachedTextTest, AnObjectWithoutAttachedTextIsNotEditedThisWay)
{
    int16_t rect = MakeShape(kKindRectangle, 0, 0, 10, 10);
    EXPECT_EQ(EditAttachedText(rect, 0), 0);
    MakeOwner();
    // A link is not enough: with this flag set to 1 the owner is turned down even though it still
    // names its text.
    GetObjectRecord(owner_)->attachFlag = 1;
    EXPECT_EQ(EditAttachedText(owner_, 0), 0) << "a text that is not bound";
    // With 0 for the owner there is no slot to trade with, and the text keeps its kind.
    SwapInAttachedText(0, text_);
    EXPECT_EQ(GetObjectKind(text_), kKindText);
}

} // namespace
