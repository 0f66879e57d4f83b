// Style table operations: merging by mode, restyling ranges, sharing,
// counting and measuring styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_order.h"
#include "tests/text_core/text_fixture.h"
#include "text/text_layout.h"
#include "text/text_styles.h"

namespace {

// Drives the style functions in two ways. The merging tests call TEApplyStyleByMode on loose
// styles; the others build a record with RecordBuilder, set its table and runs, make a call, and
// read the result back with TableNow and RunsNow. Runs refer to table entries by index and each
// entry counts its references, so tests that replace runs call TERecountStyles to bring the counts
// back into step. Record pointers are fetched again after calls that may resize a handle.
class TextStyles : public TextPortTest {
protected:
    TextStyle Style(int16_t size = 12)
    {
        // The tests start from this one plain style, so two styles differ just in the size given
        // and the fields a test sets.
        TextStyle s = PlainStyle(mono_, size);
        return s;
    }
    // Returns a copy, so the result stays valid when a later call resizes or moves the table. The
    // length comes from styleCount in the style record, not from the handle's size, and free
    // entries are included.
    std::vector<TextStyle> TableNow(RecordBuilder& b)
    {
        TextEditRecord* r = b.record();
        auto* sr = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
        auto* styles = static_cast<TextStyle*>(HLock(r->styleTable));
        return std::vector<TextStyle>(styles, styles + sr->styleCount);
    }
};

// `low` must fit in 16 bits, or it would spill into the high half. Mode(0xFFFF, 0x003F) gives
// 0xFFFF003F, which is negative once cast.
constexpr int32_t Mode(uint32_t high, uint32_t low)
{
    return static_cast<int32_t>(high << 16 | low);
}

TEST_F(TextStyles, ModesMergeTheNamedPartsOnly)
{
    // The edits are lambdas without captures, so they convert to plain function pointers and the
    // table needs no other storage. With the 12-point base style, a size increment of -100 would
    // give -88 and is raised to 1, while -12 gives 0, which is left as it is.
    struct Case {
        const char* what;
        int32_t mode;
        void (*target)(TextStyle&);
        void (*source)(TextStyle&);
        // Applied on top of the target edit, so it names just the fields the merge should change.
        // For tracking by the size it expects exactly 12 * 0x1000: the target's earlier 7 is
        // replaced, not added to.
        void (*expect)(TextStyle&);
    } cases[] = {
        {"plain clears the face and what goes with it", Mode(0, kModeFace),
         [](TextStyle& t) { t.face = 3, t.baselineShift = 5 << 16, t.caseFlags = kCaseAllCaps, t.reserved1 = 9; },
         [](TextStyle& s) { s.face = 0; },
         [](TextStyle& e) { e.face = 0, e.baselineShift = 0, e.caseFlags = 0, e.reserved1 = 0; }},
        {"bold added keeps italic", Mode(0, kModeFace), [](TextStyle& t) { t.face = 2; },
         [](TextStyle& s) { s.face = 1, s.scratch = 1; }, [](TextStyle& e) { e.face = 3; }},
        {"bold replacing drops italic", Mode(0, kModeFace), [](TextStyle& t) { t.face = 2; },
         [](TextStyle& s) { s.face = 1; }, [](TextStyle& e) { e.face = 1; }},
        {"bold removed", Mode(0, kModeFace | kModeFaceRemove), [](TextStyle& t) { t.face = 3; },
         [](TextStyle& s) { s.face = 1; }, [](TextStyle& e) { e.face = 2; }},
        {"size increment below 0 gives 1", Mode(0, kModeSizeIncrement), [](TextStyle&) {},
         [](TextStyle& s) { s.size = -100; }, [](TextStyle& e) { e.size = 1; }},
        {"size increment to exactly 0 keeps 0", Mode(0, kModeSizeIncrement), [](TextStyle&) {},
         [](TextStyle& s) { s.size = -12; }, [](TextStyle& e) { e.size = 0; }},
        {"tracking is limited to minus half the size", Mode(kModeTrackingSet, 0), [](TextStyle& t) { t.size = 10; },
         [](TextStyle& s) { s.tracking = -20 << 16; }, [](TextStyle& e) { e.size = 10, e.tracking = -5 << 16; }},
        {"tracking added", Mode(kModeTrackingAdd, 0), [](TextStyle& t) { t.tracking = 1 << 16; },
         [](TextStyle& s) { s.tracking = 2 << 16; }, [](TextStyle& e) { e.tracking = 3 << 16; }},
        {"tracking by the size", Mode(kModeTrackingAdd | kModeTrackingSet, 0), [](TextStyle& t) { t.tracking = 7; },
         [](TextStyle& s) { s.tracking = 0x1000; }, [](TextStyle& e) { e.tracking = 12 * 0x1000; }},
        {"colour and named colour", Mode(0, kModeColor), [](TextStyle&) {},
         [](TextStyle& s) { s.color = RGBColor{1, 2, 3}, s.namedColor = 4; },
         [](TextStyle& e) { e.color = RGBColor{1, 2, 3}, e.namedColor = 4; }},
        {"scale copied", Mode(kModeScaleSet, 0), [](TextStyle&) {},
         [](TextStyle& s) { s.scaleNumeratorH = 3, s.scaleDenominatorH = 2; },
         [](TextStyle& e) { e.scaleNumeratorH = 3, e.scaleDenominatorH = 2; }},
        {"scale multiplied", Mode(kModeScaleMultiply, 0),
         [](TextStyle& t) { t.scaleNumeratorH = 2; },
         [](TextStyle& s) { s.scaleNumeratorH = 3, s.scaleDenominatorH = 2; },
         [](TextStyle& e) {
             // 24576 / 8192 is 3, that is 2 times 3/2, written over a larger base.
             e.scaleNumeratorH = 24576, e.scaleDenominatorH = 8192;
             // The vertical ratio was not set by either edit, yet it is rewritten too, as 16384 /
             // 16384, which is 1.
             e.scaleNumeratorV = 16384, e.scaleDenominatorV = 16384;
         }},
        {"scale normalised to one horizontal ratio", Mode(kModeScaleMultiply | kModeScaleSet, 0),
         [](TextStyle& t) { t.scaleNumeratorH = 3, t.scaleDenominatorH = 2, t.scaleNumeratorV = 5, t.scaleDenominatorV = 4; },
         [](TextStyle&) {},
         [](TextStyle& e) { e.scaleNumeratorH = 12, e.scaleDenominatorH = 10, e.scaleNumeratorV = 1, e.scaleDenominatorV = 1; }},
        {"reserved word kept only when asked", Mode(kModeReserved3 | kModeOpSet, 0), [](TextStyle& t) { t.reserved3 = 1; },
         [](TextStyle& s) { s.reserved3 = 6; }, [](TextStyle& e) { e.reserved3 = 6; }},
        {"reserved word cleared otherwise", Mode(kModeBaseline, 0), [](TextStyle& t) { t.reserved3 = 1; },
         [](TextStyle& s) { s.baselineShift = 2 << 16; }, [](TextStyle& e) { e.baselineShift = 2 << 16, e.reserved3 = 0; }},
        {"a kept style never changes", Mode(0xFFFF, 0x003F),
         [](TextStyle& t) { t.caseFlags = kKeepStyle, t.reserved3 = 1; }, [](TextStyle& s) { s.size = 40, s.face = 1; },
         [](TextStyle& e) { e.caseFlags = kKeepStyle, e.reserved3 = 1; }},
        {"a kept font is not replaced", Mode(0, kModeFont | kModeColor), [](TextStyle& t) { t.caseFlags = kKeepFont; },
         [](TextStyle& s) { s.font = 77, s.color = RGBColor{9, 9, 9}; },
         [](TextStyle& e) { e.caseFlags = kKeepFont, e.color = RGBColor{9, 9, 9}; }},
    };
    for (const Case& c : cases) {
        TextStyle target = Style(), source = Style(), expect = Style();
        c.target(target);
        c.source(source);
        // The same target edit goes into the expected style first, so a field the merge should
        // leave alone must still hold its edited value.
        c.target(expect);
        c.expect(expect);
        TEApplyStyleByMode(&target, c.mode, &source);
        // Height and ascent are measured when the font may change.
        const size_t from = offsetof(TextStyle, font);
        // Comparing raw bytes from the font to the end also catches a change to a field that the
        // case does not mention.
        EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&target) + from, reinterpret_cast<uint8_t*>(&expect) + from,
                              sizeof target - from),
                  0)
            << c.what;
    }
}

TEST_F(TextStyles, OrThenXorAppliesBothInOrder)
{
    TextStyle target = Style(), source = Style();
    target.caseFlags = 0x0101;
    source.caseFlags = 0x0003;
    // Or gives 0x0103, then xor with the same source takes its bits out again and leaves 0x0100.
    // The other order would give 0x0102 and then 0x0103, so the result tells the two apart.
    TEApplyStyleByMode(&target, Mode(kModeCaseFlags | kModeOpOr | kModeOpXor, 0), &source);
    // The unary plus passes a plain value to the macro instead of a reference to the record's
    // field.
    EXPECT_EQ(+target.caseFlags, (0x0101u | 0x0003u) ^ 0x0003u);

    // Or and and together are a set through the mask.
    uint32_t mask = 0x0F00;
    AccessAppGlobal(kAppGlobalFlagMask, &mask, kAppGlobalSet);
    target.caseFlags = 0x0F0F;
    // The target keeps its bits under the mask, 0x0F00, and takes the rest from the source,
    // 0x0003. Its old low bits 0x000F are therefore replaced, not merged, which gives 0x0F03.
    TEApplyStyleByMode(&target, Mode(kModeCaseFlags | kModeOpOr | kModeOpAnd, 0), &source);
    EXPECT_EQ(+target.caseFlags, 0x0F03u);
    // The mask belongs to the application and not to this record, so it is cleared before other
    // tests merge flags.
    mask = 0;
    AccessAppGlobal(kAppGlobalFlagMask, &mask, kAppGlobalSet);
}

TEST_F(TextStyles, ChangingTheFontMeasuresIt)
{
    TextStyle target = Style(), source = Style(10);
    TEApplyStyleByMode(&target, Mode(0, kModeSize), &source);
    // A negative height asks GDI for a character height of 10, not a cell height that includes
    // internal leading. A positive 10 would select a smaller font and the metrics would not match.
    HFONT font = CreateFont(-10, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Courier New");
    HGDIOBJ old = SelectObject(dc_, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc_, &tm);
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // device context.
    SelectObject(dc_, old);
    DeleteObject(font);
    EXPECT_EQ(+target.size, 10);
    EXPECT_EQ(+target.ascent, tm.tmAscent);
    // The top bit of lineHeight is a flag, not part of the height, so it is masked off before
    // comparing.
    EXPECT_EQ(target.lineHeight & 0x7FFF, tm.tmAscent + tm.tmDescent);
}

TEST_F(TextStyles, RestylingRangesSplitsSharesAndMergesRuns)
{
    TextStyle bold = Style(), italic = Style();
    bold.face = 1;
    italic.face = 2;
    // Maps the style indexes written in the cases to faces: 0 plain, 1 bold, 2 italic. They can't
    // be compared with the resulting indexes, since restyling may reuse or move table entries.
    const std::vector<uint8_t> faces = {0, 1, 2};
    struct Case {
        const char* what;
        std::vector<StyleRun> before;
        // Given without the sentinel, whereas `after` includes it. The text has 9 characters and
        // the sentinel starts at 10, so a selection ending at 9 styles through to the sentinel and
        // leaves no short run behind.
        int32_t start;
        int32_t end;
        std::vector<StyleRun> after;  // style indexes name the faces above
    } cases[] = {
        {"the middle of a run", {{0, 0}}, 3, 6, {{0, 0}, {3, 1}, {6, 0}, {10, 0xFFFF}}},
        {"a whole run", {{0, 0}, {3, 2}, {6, 0}}, 3, 6, {{0, 0}, {3, 1}, {6, 0}, {10, 0xFFFF}}},
        {"the start of a run", {{0, 0}}, 0, 4, {{0, 1}, {4, 0}, {10, 0xFFFF}}},
        {"up to the text end", {{0, 0}}, 5, 9, {{0, 0}, {5, 1}, {10, 0xFFFF}}},
        {"across runs", {{0, 0}, {3, 2}, {6, 0}}, 1, 8, {{0, 0}, {1, 1}, {8, 0}, {10, 0xFFFF}}},
        {"everything merges into one run", {{0, 0}, {3, 2}, {6, 0}}, 0, 9, {{0, 1}, {10, 0xFFFF}}},
    };
    for (const Case& c : cases) {
        RecordBuilder b("abcdefghi");
        b.Styles({Style(), bold, italic});
        TextEditRecord* r = b.record();
        auto* sr = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
        // Room for the runs and one more for the sentinel.
        SetHandleSize(r->styleRecord, static_cast<int32_t>(sizeof(TextStyleRecord) + 6 * (c.before.size() + 1)));
        // Resizing may move the block, so the pointer from the earlier lock can't be used any
        // longer.
        sr = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
        // The count leaves out the sentinel, which is written just after the last counted run.
        sr->runCount = static_cast<uint16_t>(c.before.size());
        for (size_t i = 0; i < c.before.size(); ++i)
            TEStyleRuns(sr)[i] = c.before[i];
        TEStyleRuns(sr)[c.before.size()] = StyleRun{10, kStyleRunSentinel};
        // The runs were written straight into the record, so the reference counts must be worked
        // out again before TESetStyle relies on them to share or free entries.
        TERecountStyles(b.handle());
        r = b.record();
        r->selStart = c.start;
        r->selEnd = c.end;
        Handle h = b.handle();
        // The source's scratch byte is not set, so bold replaces the face instead of adding to it.
        // Italic text inside the range ends up with face 1, not 3, and can merge with its bold
        // neighbours.
        TESetStyle(Mode(0, kModeFace), &bold, 0, &h);
        std::vector<StyleRun> runs = b.RunsNow();
        ASSERT_EQ(runs.size(), c.after.size()) << c.what;
        std::vector<TextStyle> table = TableNow(b);
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(+runs[i].start, +c.after[i].start) << c.what << " run " << i;
            // The sentinel's index is a marker, not a table position, so it must be dealt with
            // before the table is read.
            if (c.after[i].styleIndex == kStyleRunSentinel) {
                EXPECT_EQ(+runs[i].styleIndex, kStyleRunSentinel) << c.what;
                continue;
            }
            ASSERT_LT(runs[i].styleIndex, table.size()) << c.what;
            // Compare faces: entries may be shared in either order.
            EXPECT_EQ(+table[runs[i].styleIndex].face, faces[c.after[i].styleIndex]) << c.what << " run " << i;
        }
        // No unused entry is left at the end of the table.
        ASSERT_FALSE(table.empty()) << c.what;
        // A count of 0 on the last entry would mean that the table had not been trimmed after its
        // runs moved to another style.
        EXPECT_GT(+table.back().referenceCount, 0) << c.what;
    }
}

TEST_F(TextStyles, AnEmptySelectionChangesTheTypingStyle)
{
    RecordBuilder b("abcdef");
    b.Styles({Style()});
    TERecalcFrom(b.handle(), 0);
    TextEditRecord* r = b.record();
    // Start and end are equal, so there are no characters to restyle and the change has to be kept
    // apart from the runs.
    r->selStart = r->selEnd = 3;
    TextStyle big = Style(30);
    Handle h = b.handle();
    TESetStyle(Mode(0, kModeSize), &big, 0, &h);
    r = b.record();
    // 2 bytes of count and one 50-byte style.
    ASSERT_EQ(GetHandleSize(r->typingStyle), 52);
    auto* block = static_cast<uint8_t*>(HLock(r->typingStyle));
    EXPECT_EQ(ReadLE16(block), 1);
    TextStyle typing;
    // The style begins 2 bytes into the block, so it is copied out instead of being read through a
    // cast pointer.
    std::memcpy(&typing, block + 2, sizeof typing);
    EXPECT_EQ(+typing.size, 30);
    // The runs are untouched.
    EXPECT_TRUE(SameRuns(b.RunsNow(), {{0, 0}, {7, 0xFFFF}}));
    // A second change builds on the typing style.
    TextStyle bold = Style();
    bold.face = 1;
    // This source is 12 points, but the mode names just the face. The size must stay 30 from the
    // first change; starting from the text at offset 3 would bring back 12.
    TESetStyle(Mode(0, kModeFace), &bold, 0, &h);
    std::memcpy(&typing, static_cast<uint8_t*>(HLock(b.record()->typingStyle)) + 2, sizeof typing);
    EXPECT_EQ(+typing.size, 30);
    EXPECT_EQ(+typing.face, 1);
}

TEST_F(TextStyles, StyleAtTheCharacterBeforeAnOffset)
{
    RecordBuilder b("abcdefghi");
    TextStyle s1 = Style(14), s2 = Style(16);
    b.Styles({Style(), s1, s2});
    b.Runs({{0, 0}, {3, 1}, {6, 2}});
    struct Case {
        int32_t offset;
        int16_t size;
        // 1 when the character before the offset opens a run, as at 4 and 7. The first run does
        // not count: offset 1 follows its first character and still gives 0.
        int16_t flag;
    } cases[] = {{0, 12, 0}, {1, 12, 0}, {3, 12, 0}, {4, 14, 1}, {5, 14, 0}, {7, 16, 1}, {9, 16, 0}, {10, 16, 0}};
    for (const Case& c : cases) {
        TextStyle out{};
        EXPECT_EQ(TEGetStyleAt(c.offset, &out, b.handle()), c.flag) << c.offset;
        EXPECT_EQ(+out.size, c.size) << c.offset;
    }
    TextStyle out{};
    out.size = 99;
    // Offset 10 is the last one that finds a style. Past it the output is left alone, and since 0
    // is also an ordinary result, the unchanged 99 is what shows that nothing was found.
    EXPECT_EQ(TEGetStyleAt(11, &out, b.handle()), 0);
    EXPECT_EQ(+out.size, 99);
}

TEST_F(TextStyles, EntriesAreSharedCountedAndFreed)
{
    RecordBuilder b("abcdefghi");
    b.Styles({Style(10), Style(12), Style(14)});
    b.Runs({{0, 0}, {3, 2}});
    // The result is the table's length with the free slot included. Closing the gap would shift
    // entry 2, which a run refers to by index.
    EXPECT_EQ(TERecountStyles(b.handle()), 3);
    std::vector<TextStyle> table = TableNow(b);
    EXPECT_EQ(+table[0].referenceCount, 1);
    EXPECT_EQ(+table[1].referenceCount, 0);  // a free slot between used ones
    EXPECT_EQ(+table[2].referenceCount, 1);

    TextStyle candidate = Style(14);
    candidate.scratch = 1;  // the add-face byte is not compared
    // A match returns the entry's index and also adds a reference to it, so looking up a style is
    // not a read-only step.
    EXPECT_EQ(TEFindStyleEntry(&candidate, b.handle()), 2);
    EXPECT_EQ(+TableNow(b)[2].referenceCount, 2);
    TextStyle fresh = Style(20);
    int32_t found = TEFindStyleEntry(&fresh, b.handle());
    EXPECT_LT(found, 0);
    // Without a match the result is negative and its low word names the slot to use, here the free
    // one between the used entries.
    EXPECT_EQ(found & 0xFFFF, 1);

    // The last entry unused: the table shrinks.
    b.Runs({{0, 0}, {3, 1}});
    // Counts are rebuilt from the runs alone, so the reference added by the lookup above does not
    // keep entry 2 alive. Two entries of 50 bytes remain.
    EXPECT_EQ(TERecountStyles(b.handle()), 2);
    EXPECT_EQ(GetHandleSize(b.record()->styleTable), 100);
}

TEST_F(TextStyles, MetricsSetTheLayoutFlagsOfTheStylesInUse)
{
    struct Case {
        const char* what;
        void (*style)(TextStyle&);
        uint32_t flags;
    } cases[] = {
        {"plain", [](TextStyle&) {}, 0},
        {"scaled", [](TextStyle& s) { s.scaleNumeratorH = 2; }, kLayoutScaled},
        {"scaled with a missing font",
         [](TextStyle& s) { s.scaleNumeratorH = 2, s.lineHeight = static_cast<int16_t>(0x8000 | 12); },
         kLayoutScaled | kLayoutScaledFontMissing},
        {"negative tracking", [](TextStyle& s) { s.tracking = -1; }, kLayoutNegativeTracking | kLayoutTracking},
        {"tracking", [](TextStyle& s) { s.tracking = 1; }, kLayoutTracking},
        {"white", [](TextStyle& s) { s.color = RGBColor{0xFFFF, 0xFFFF, 0xFFFF}; }, kLayoutWhiteStyle},
    };
    int16_t fontCheck = GetAppGlobalShort(kAppGlobalFontCheck);
    for (const Case& c : cases) {
        RecordBuilder b("abc");
        TextStyle used = Style(), unused = Style();
        // A count above 0 is what marks a style as in use; the second style's tracking must have
        // no effect.
        used.referenceCount = 1;
        used.ascent = 9;
        c.style(used);
        unused.tracking = -3;  // not in use: no flag
        b.Styles({used, unused});
        // Old flags are set beforehand. The exact comparison below shows that recalculating clears
        // those no style calls for and keeps the vertical flag.
        b.record()->layoutFlags = kLayoutVertical | 0x1F9;
        // With font checking off, the missing font shows up just through the scaled flag, so
        // kLayoutFontMissing is absent from the expected values.
        SetAppGlobalShort(kAppGlobalFontCheck, 0);
        TERecalcStyleMetrics(b.handle(), 0);
        EXPECT_EQ(+b.record()->layoutFlags, c.flags | kLayoutVertical) << c.what;
        EXPECT_EQ(+b.record()->largestAscent, 9 * kFixedOne) << c.what;
        // Checking fonts, a missing one is flagged too.
        SetAppGlobalShort(kAppGlobalFontCheck, 1);
        TERecalcStyleMetrics(b.handle(), 0);
        bool missing = (used.lineHeight & kStyleFontMissing) != 0;
        EXPECT_EQ((b.record()->layoutFlags & kLayoutFontMissing) != 0, missing) << c.what;
    }
    SetAppGlobalShort(kAppGlobalFontCheck, fontCheck);
}

} // namespace

namespace {

TEST_F(TextStyles, SavedTablesComeBackForUndo)
{
    RecordBuilder b("abcdefghi");
    b.Styles({PlainStyle(mono_, 12)});
    TERecalcFrom(b.handle(), 0);
    // Both copies must be made before the change, as TESetStyle alters the record's runs and
    // table. They belong together, because the runs index into that table.
    Handle runs = CopyHandle(TEGetRunsHandle(b.handle()));
    Handle table = CopyHandle(b.record()->styleTable);
    ASSERT_NE(runs, 0u);
    ASSERT_NE(table, 0u);
    b.record()->selStart = 2;
    b.record()->selEnd = 5;
    TextStyle big = PlainStyle(mono_, 30);
    Handle h = b.handle();
    TESetStyle(static_cast<int32_t>(kModeSize), &big, 0, &h);
    // Runs at 0, 2 and 5, and the sentinel at 10.
    ASSERT_EQ(b.RunsNow().size(), 4u);
    TERestoreStyles(&h, runs, table);
    EXPECT_TRUE(SameRuns(b.RunsNow(), {{0, 0}, {10, 0xFFFF}}));
    EXPECT_EQ(+TableNow(b)[0].size, 12);
    // The line starts are right without a call to TERecalcFrom here, so restoring also leaves the
    // layout in step with the old styles.
    EXPECT_EQ(b.LineStartsNow(), (std::vector<int32_t>{0, 9}));
    // Restoring does not take over the handles it is given; the caller still has to dispose of
    // them.
    DisposeHandle(runs);
    DisposeHandle(table);
}

} // namespace
