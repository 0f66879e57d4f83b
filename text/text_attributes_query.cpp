// Reading back the attributes of what is selected: the common style of a
// range with a flag per attribute saying whether it is uniform.
#include <algorithm>
#include <cstring>

#include "core/app_globals.h"
#include "core/fixed_fraction.h"
#include "core/tool_messages.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "text/text_attributes.h"
#include "text/text_attributes_internal.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_selection.h"
#include "text/text_styles.h"

namespace {

// AppGlobal slot numbers for the accessors below; the uniform flags and the seen case flags are
// 32-bit values, so they go through memcpy on the slot's address instead of the byte and short
// accessors.
constexpr int32_t kVarQuiet = 20;
constexpr int32_t kVarTextState = 13;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarUniformFlags = 186;
constexpr int32_t kVarFaceSeen = 240;
constexpr int32_t kVarCaseFlagsSeen = 241;
constexpr int32_t kMsgAskAttributes = 109;

// The attributes TEGetEditAttributes starts out presuming uniform. The comparisons clear bits and
// never set one, so a bit left out here can't be reported as uniform.
constexpr uint32_t kEditUniform = 0x0007 | (0x1251u << 16);
constexpr uint32_t kFlagFieldBits = ModeHigh(kModeCaseFlags) | ModeHigh(kModeReserved1) | ModeHigh(kModeReserved2) | ModeHigh(kModeReserved3);

// The face found by the last TEGetEditAttributes, 0 when the runs share no face bit.
// GetTextSelectionAttributes zeroes it first, so a query that stops early doesn't hand on the
// previous answer.
uint8_t gCommonFace = 0;

void SetUniformFlags(uint32_t flags)
{
    std::memcpy(AppGlobalAddress(kVarUniformFlags), &flags, sizeof flags);
}

// The seen values are built up by OR, so they must be cleared before a new walk, or faces from the
// last selection would linger.
void ClearSeenAccumulators()
{
    SetAppGlobalByte(kVarFaceSeen, 0);
    uint32_t none = 0;
    std::memcpy(AppGlobalAddress(kVarCaseFlagsSeen), &none, sizeof none);
}

// Collects the face and case bits that occur in at least one compared run, the counterpart of the
// common style, which keeps the shared ones. Runs with faces 1 and 2 give a seen face of 3 and a
// common face of 0.
void AddSeen(const TextStyle& style)
{
    SetAppGlobalByte(kVarFaceSeen, static_cast<uint8_t>(GetAppGlobalByte(kVarFaceSeen) | style.face));
    uint32_t seen = 0;
    std::memcpy(&seen, AppGlobalAddress(kVarCaseFlagsSeen), sizeof seen);
    seen |= style.caseFlags;
    std::memcpy(AppGlobalAddress(kVarCaseFlagsSeen), &seen, sizeof seen);
}

// One flag field of the common style against a run's: with the set
// operation a difference clears the bit; with the or operation the common
// field keeps the shared bits and the bit goes when none are left.
template <typename T>
void CompareFlagField(T* common, T run, uint32_t bit, uint32_t* uniform)
{
    // A field whose bit is already gone is left alone, so its value means nothing from then on.
    // Equal values, two zeros included, keep the bit.
    if ((*uniform & bit) == 0 || *common == run)
        return;
    // With the or operation, fields 6 and 3 leave 2 and the bit stays; a further run with 4 leaves
    // 0 and the bit goes.
    if (*uniform & ModeHigh(kModeOpOr)) {
        *common = static_cast<T>(*common & run);
        if (*common == 0)
            *uniform &= ~bit;
    } else {
        *uniform &= ~bit;
    }
}

// Narrows the common style k and the mask by one run. Plain attributes just lose their bit and k
// keeps the first value; the face and flag fields may also shrink in k.
void CompareWithRun(TextStyle* k, const TextStyle& run, uint32_t* uniform)
{
    AddSeen(run);
    if (k->font != run.font)
        *uniform &= ~static_cast<uint32_t>(kModeFont);
    if (k->size != run.size)
        *uniform &= ~static_cast<uint32_t>(kModeSize);
    if (std::memcmp(&k->color, &run.color, sizeof run.color) != 0)
        *uniform &= ~static_cast<uint32_t>(kModeColor);
    if (k->baselineShift != run.baselineShift)
        *uniform &= ~ModeHigh(kModeBaseline);
    if (k->tracking != run.tracking)
        *uniform &= ~ModeHigh(kModeTrackingSet);
    // The scale is compared term by term, not by its value, so 1/2 and 2/4 count as different.
    if (k->scaleNumeratorH != run.scaleNumeratorH || k->scaleNumeratorV != run.scaleNumeratorV
        || k->scaleDenominatorH != run.scaleDenominatorH || k->scaleDenominatorV != run.scaleDenominatorV)
        *uniform &= ~ModeHigh(kModeScaleSet);
    // The face is intersected whatever the operation bits say. Faces 3 and 1 leave 1 and still
    // count as uniform, so a set bit means that k's face bits are shared, not that the runs have
    // equal faces.
    if (k->face != run.face && (*uniform & kModeFace)) {
        k->face = static_cast<uint8_t>(k->face & run.face);
        if (k->face == 0)
            *uniform &= ~static_cast<uint32_t>(kModeFace);
    }
    uint32_t caseFlags = k->caseFlags;
    int32_t reserved1 = k->reserved1;
    int32_t reserved2 = k->reserved2;
    int16_t reserved3 = k->reserved3;
    CompareFlagField(&caseFlags, run.caseFlags, ModeHigh(kModeCaseFlags), uniform);
    CompareFlagField(&reserved1, run.reserved1, ModeHigh(kModeReserved1), uniform);
    CompareFlagField(&reserved2, run.reserved2, ModeHigh(kModeReserved2), uniform);
    CompareFlagField(&reserved3, run.reserved3, ModeHigh(kModeReserved3), uniform);
    k->caseFlags = caseFlags;
    k->reserved1 = reserved1;
    k->reserved2 = reserved2;
    k->reserved3 = reserved3;
    // The operation bits qualify the flag fields alone, so they go with the last of them, and also
    // when the caller asked for none of those fields.
    if ((*uniform & kFlagFieldBits) == 0)
        *uniform &= ~(ModeHigh(kModeOpSet) | ModeHigh(kModeOpOr));
}

} // namespace

// Gives both axes the same fraction, as an attribute set has a single scale while a style holds a
// numerator and denominator per axis.
void SetStyleScale(TextStyle* s, Fixed scale)
{
    int16_t numerator = 1;
    uint16_t denominator = 1;
    FixedToFraction(scale, &numerator, &denominator);
    s->scaleNumeratorH = s->scaleNumeratorV = numerator;
    s->scaleDenominatorH = s->scaleDenominatorV = static_cast<int16_t>(denominator);
}

// Overwrites the whole style, reference count included; a caller that keeps something there must
// save it first, as FillSpecFromCurrent does. The addFace value travels in scratch, where
// TEGetEditAttributes picks it up again.
void StyleFromAttributes(const TextAttributeSet& a, TextStyle* s)
{
    *s = TextStyle{};
    s->font = a.font;
    s->face = a.face;
    s->scratch = a.addFace;
    s->size = a.size;
    s->color = a.color;
    s->tracking = a.tracking;
    SetStyleScale(s, a.scale);
    s->baselineShift = a.baselineShift;
    s->caseFlags = a.caseFlags;
}

void FillSpecFromCurrent(TextSpecRecord* spec)
{
    TextAttributeSet a = CurrentTextAttributes();
    // In the spec record, bit 0 of referenceCount is the vertical flag. It is saved across
    // StyleFromAttributes and put back alone, so a count of 5 comes out as 1.
    uint16_t vertical = static_cast<uint16_t>(spec->style.referenceCount & 1u);
    StyleFromAttributes(a, &spec->style);
    spec->style.referenceCount = vertical;
    spec->lineSpacing = a.lineSpacing;
    spec->extraLeading = a.extraLeading;
    spec->justification = a.justification;
}

// Finds the text whose attributes stand for an object: the object itself, or the text linked to it
// through an attached effect. The answer is 0 when there is none, and the linked id must itself be
// in use and name a text.
int16_t TextShownBy(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    if (GetObjectKind(object) == kKindText)
        return object;
    if (HasAttachedTextEffect(object) != 0) {
        int16_t text = GetObjectRecord(object)->linked;
        if (IsObjectIdInUse(text) && GetObjectKind(text) == kKindText)
            return text;
    }
    return 0;
}

namespace {

// Opens the text without drawing, reads its attributes from all of it and
// drops the record without writing it back.
void ReadTextAttributes(int16_t text, TextAttributeSet* out)
{
    // Both globals are put back at the end whether or not the text could be opened, so the
    // caller's mode survives a refusal.
    int16_t textState = GetAppGlobalShort(kVarTextState);
    uint8_t quiet = GetAppGlobalByte(kVarQuiet);
    SetAppGlobalShort(kVarTextState, 1);
    SetAppGlobalByte(kVarQuiet, 1);
    // When the text isn't opened, out keeps what the caller loaded into it.
    if (BeginTextEdit(text) == text) {
        Handle record = TEGlobalRecord();
        TEDeactivate(record);
        // TEGetEditAttributes reads the selection, so the range has to be set before it is called.
        TESetSelection(0, 32000, &record);
        TEGetEditAttributes(reinterpret_cast<TextAttributes*>(out));
        // -1 is the value that GetTextSelectionAttributes takes to mean no text is being edited.
        SetAppGlobalShort(kAppGlobalEditedText, -1);
    }
    SetAppGlobalByte(kVarQuiet, quiet);
    SetAppGlobalShort(kVarTextState, textState);
}

} // namespace

uint8_t QueriedCommonFace()
{
    return gCommonFace;
}

// The mask is both question and answer: it comes in with the attributes to test and goes out with
// those that are uniform. Returns 1 when no bit was lost and 0 otherwise, or when an argument is
// missing.
int16_t TEGetSelectionStyle(uint32_t* uniform, TextStyle* out, Handle record)
{
    ClearSeenAccumulators();
    TextEditRecord* r = TERecordPtr(record);
    if (!uniform || !out || !r)
        return 0;
    // With just a caret the mask stays as it was. The typing style block is a 2-byte count
    // followed by one style; a nonzero count means a style is waiting for the next character, and
    // it wins over the style at the caret.
    if (r->selStart == r->selEnd) {
        const auto* block = static_cast<const uint8_t*>(HLock(r->typingStyle));
        uint16_t count = 0;
        if (block && GetHandleSize(r->typingStyle) >= static_cast<int32_t>(2 + sizeof(TextStyle)))
            std::memcpy(&count, block, sizeof count);
        if (count != 0)
            std::memcpy(out, block + 2, sizeof *out);
        else
            TEGetStyleAt(r->selStart, out, record);
        return 1;
    }
    uint32_t before = *uniform;
    TextStyle k;
    // The base style stands for the run already under way at the selection start, which the loop
    // skips because it begins earlier.
    TEGetStyleAt(r->selStart + 1, &k, record);
    // The pointer is fetched again because the call may have moved the record's block.
    r = TERecordPtr(record);
    const auto* styles = static_cast<const TextStyleRecord*>(HLock(r->styleRecord));
    const auto* table = static_cast<const TextStyle*>(HLock(r->styleTable));
    int32_t recordSize = GetHandleSize(r->styleRecord);
    int32_t tableCount = GetHandleSize(r->styleTable) / static_cast<int32_t>(sizeof(TextStyle));
    if (styles && table && recordSize >= static_cast<int32_t>(sizeof(TextStyleRecord))) {
        // The stored run count is capped by what the handle really has room for, so a count that
        // is too large can't lead past its end.
        int32_t runs = std::min<int32_t>(styles->runCount,
                                         (recordSize - static_cast<int32_t>(sizeof(TextStyleRecord)))
                                             / static_cast<int32_t>(sizeof(StyleRun)));
        const StyleRun* run = TEStyleRuns(styles);
        for (int32_t i = 0; i < runs; ++i) {
            int32_t start = static_cast<int32_t>(run[i].start);
            // Only runs starting inside the selection are compared. For a selection from 5 to 12
            // and runs at 0, 8 and 12, the first supplies k, the one at 8 is compared and the one
            // at 12 is left out.
            if (start < r->selStart || start >= r->selEnd || run[i].styleIndex >= tableCount)
                continue;
            CompareWithRun(&k, table[run[i].styleIndex], uniform);
        }
    }
    *out = k;
    return *uniform == before ? 1 : 0;
}

uint8_t TEGetSelectionColor(int16_t* mode, uint8_t* style12, Handle record)
{
    if (!mode || !style12)
        return 0;
    // The mode is sign-extended, so -1 asks for all 32 bits while 15 asks for the low four. The
    // returned mode holds the low half alone, but the result compares both halves.
    uint32_t tested = static_cast<uint32_t>(static_cast<int32_t>(*mode));
    uint32_t uniform = tested;
    TextStyle common{};
    TEGetSelectionStyle(&uniform, &common, record);
    *mode = static_cast<int16_t>(uniform);
    // Font and the bytes behind it leave as one 12-byte block, so the order and packing of those
    // style fields must not change.
    std::memcpy(style12, &common.font, 12);
    return uniform == tested ? 1 : 0;
}

// outHead must head a full TextAttributeSet, since that many bytes are read and written. Tracking,
// scale, baseline shift and case flags keep the caller's values in it; the selection's own go to
// the shared spec's style.
void TEGetEditAttributes(TextAttributes* outHead)
{
    if (!outHead)
        return;
    TextAttributeSet out;
    std::memcpy(&out, outHead, sizeof out);
    uint32_t uniform = kEditUniform;
    TextSpecRecord* spec = SelectionTextSpec();
    Handle record = TEGlobalRecord();
    TEGetSelectionStyle(&uniform, &spec->style, record);
    const TextStyle& k = spec->style;
    out.font = (uniform & kModeFont) ? k.font : static_cast<int16_t>(-1);
    out.face = (uniform & kModeFace) ? k.face : static_cast<uint8_t>(0);
    out.addFace = k.scratch;
    out.size = (uniform & kModeSize) ? k.size : static_cast<int16_t>(0);
    // Sizes below 1 are raised to 1, the 0 of a mixed size included, so only the uniform flags
    // tell a mixed size from a real 1.
    if (out.size < 1)
        out.size = 1;
    // The colour is copied even when mixed; it is then the one at the start of the selection.
    out.color = k.color;
    if (const TextEditRecord* r = TERecordPtr(record)) {
        out.justification = r->justification;
        out.lineSpacing = r->lineSpacing;
        out.extraLeading = r->extraLeading;
        spec->lineSpacing = r->lineSpacing;
        spec->extraLeading = r->extraLeading;
        spec->justification = r->justification;
        uint16_t vertical = (r->layoutFlags & kLayoutVertical) ? 1 : 0;
        spec->style.referenceCount = static_cast<uint16_t>((spec->style.referenceCount & ~1u) | vertical);
    }
    gCommonFace = out.face;
    SetUniformFlags(uniform);
    std::memcpy(outHead, &out, sizeof out);
}

// Answers from the first source that applies: the open text's selection, the current attributes
// when nothing is selected, an external object's tool, the single text, or else the mixed markers.
// The shared state is reset before the first return.
void GetTextSelectionAttributes(TextAttributes* outHead)
{
    TextSpecRecord* spec = SelectionTextSpec();
    spec->style.referenceCount = static_cast<uint16_t>(spec->style.referenceCount & ~1u);
    ClearSeenAccumulators();
    gCommonFace = 0;
    if (!outHead || TEGlobalRecord() == 0)
        return;
    // The current attributes go in first with the flags all set; they are the final answer when
    // nothing is selected, and the later branches overwrite them.
    FillSpecFromCurrent(spec);
    SetUniformFlags(kModeAllAttributes);
    TextAttributeSet current = CurrentTextAttributes();
    std::memcpy(outHead, &current, sizeof current);
    if (GetAppGlobalShort(kAppGlobalEditedText) != -1) {
        TEGetEditAttributes(outHead);
        return;
    }
    if (GetAppGlobalShort(kVarSelectionState) == -1 || CountSelected() == 0)
        return;
    if (CountSelected() == 1) {
        int16_t object = GetSelectedObject(0);
        if (GetObjectKind(object) == kKindExternal) {
            // The tool gets the object id in word and may zero it to say that it has answered; the
            // flags are then cleared and outHead stays as the tool left it.
            int16_t word = object;
            SendToolMessage(ToolIndexOfObject(object), outHead, kMsgAskAttributes, reinterpret_cast<intptr_t>(&word));
            if (word == 0) {
                SetUniformFlags(0);
                return;
            }
        }
        if (int16_t text = TextShownBy(object)) {
            // Preloaded with the current attributes, which remain the answer if the text can't be
            // opened.
            TextAttributeSet read = current;
            ReadTextAttributes(text, &read);
            std::memcpy(outHead, &read, sizeof read);
            return;
        }
    }
    // Several objects, or one that shows no text: font, face, size and justification get marker
    // values, the rest stay current, and no attribute is called uniform.
    TextAttributeSet mixed = current;
    mixed.size = 0;
    mixed.font = -1;
    mixed.face = 0;
    mixed.justification = 3;
    std::memcpy(outHead, &mixed, sizeof mixed);
    SetUniformFlags(0);
}
