// Merging styles by mode, restyling the selection's runs and keeping the
// style table shared, counted and measured.
#include "text/text_styles.h"

#include <cstddef>
#include <cstring>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/fixed_fraction.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/mac_primitives_inert.h"
#include "render/mac_primitives_text.h"
#include "render/port_text_state.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "text/text_tabs.h"

namespace {

constexpr int32_t kStyleRecordSlack = 12;
constexpr size_t kComparedFrom = offsetof(TextStyle, font);
constexpr size_t kComparedBytes = sizeof(TextStyle) - kComparedFrom;  // 44
constexpr uint16_t kWhite = 0xFFFF;

struct Tables {
    TextEditRecord* r = nullptr;
    TextStyleRecord* sr = nullptr;
    StyleRun* runs = nullptr;
    TextStyle* styles = nullptr;
    int32_t styleRoom = 0;  // entries the table's handle holds
};

// The record's style record and table, checked against their handles.
bool Lock(Handle record, Tables* t)
{
    t->r = TERecordPtr(record);
    if (!t->r || GetHandleSize(t->r->styleRecord) < static_cast<int32_t>(sizeof(TextStyleRecord)))
        return false;
    t->sr = static_cast<TextStyleRecord*>(HLock(t->r->styleRecord));
    int32_t runRoom = (GetHandleSize(t->r->styleRecord) - static_cast<int32_t>(sizeof(TextStyleRecord)))
        / static_cast<int32_t>(sizeof(StyleRun));
    t->styleRoom = GetHandleSize(t->r->styleTable) / static_cast<int32_t>(sizeof(TextStyle));
    if (t->sr->runCount < 1 || t->sr->runCount + 1 > runRoom || t->sr->styleCount > t->styleRoom)
        return false;
    t->runs = TEStyleRuns(t->sr);
    t->styles = static_cast<TextStyle*>(HLock(t->r->styleTable));
    return true;
}

bool GrowHandle(Handle handle, int32_t bytes)
{
    Handle h = handle;
    return SetHandleSize(&h, GetHandleSize(handle) + bytes) == 0;
}

Fixed Clamp(int64_t v)
{
    return v > kFixedMax ? kFixedMax : (v < kFixedMin ? kFixedMin : static_cast<Fixed>(v));
}

// Halves both words until neither passes 32767; 0 becomes 1.
void HalveToWords(int32_t* a, int32_t* b)
{
    while (*a > 32767 || *b > 32767 || *a < -32768 || *b < -32768) {
        *a >>= 1;
        *b >>= 1;
        if (*a == 0)
            *a = 1;
        if (*b == 0)
            *b = 1;
    }
}

void HalveIfTopBit(int16_t* a, int16_t* b)
{
    if ((*a & 0x8000) || (*b & 0x8000)) {
        *a = static_cast<int16_t>(*a >> 1);
        *b = static_cast<int16_t>(*b >> 1);
        if (*a == 0)
            *a = 1;
        if (*b == 0)
            *b = 1;
    }
}

void ScaleStyle(TextStyle* t, uint32_t high, const TextStyle* s)
{
    if ((high & (kModeScaleMultiply | kModeScaleSet)) == (kModeScaleMultiply | kModeScaleSet)) {
        int16_t nv = t->scaleNumeratorV, dv = t->scaleDenominatorV;
        int16_t nh = t->scaleNumeratorH, dh = t->scaleDenominatorH;
        HalveIfTopBit(&nv, &dv);
        HalveIfTopBit(&nh, &dh);
        int32_t a = static_cast<int32_t>(nh) * dv, b = static_cast<int32_t>(dh) * nv;
        HalveToWords(&a, &b);
        t->scaleNumeratorH = static_cast<int16_t>(a);
        t->scaleDenominatorH = static_cast<int16_t>(b);
        t->scaleNumeratorV = t->scaleDenominatorV = 1;
    } else if (high & kModeScaleMultiply) {
        int16_t n = 0;
        uint16_t d = 1;
        Fixed h = FixMul(FixRatio(s->scaleNumeratorH, s->scaleDenominatorH),
                         FixRatio(t->scaleNumeratorH, t->scaleDenominatorH));
        FixedToFraction(h, &n, &d);
        t->scaleNumeratorH = n;
        t->scaleDenominatorH = static_cast<int16_t>(d);
        Fixed v = FixMul(FixRatio(s->scaleNumeratorV, s->scaleDenominatorV),
                         FixRatio(t->scaleNumeratorV, t->scaleDenominatorV));
        FixedToFraction(v, &n, &d);
        t->scaleNumeratorV = n;
        t->scaleDenominatorV = static_cast<int16_t>(d);
    } else if (high & kModeScaleSet) {
        t->scaleNumeratorH = s->scaleNumeratorH;
        t->scaleNumeratorV = s->scaleNumeratorV;
        t->scaleDenominatorH = s->scaleDenominatorH;
        t->scaleDenominatorV = s->scaleDenominatorV;
    }
}

// One flag field combined by the mode's operations, in their order.
template <typename T>
T CombineField(T target, T source, uint32_t high)
{
    if ((high & (kModeOpOr | kModeOpAnd)) == (kModeOpOr | kModeOpAnd)) {
        uint32_t wide = 0;
        AccessAppGlobal(kAppGlobalFlagMask, &wide, kAppGlobalGet);
        T mask = static_cast<T>(wide);
        return static_cast<T>((target & mask) | source);
    }
    if (high & kModeOpSet)
        target = source;
    if (high & kModeOpOr)
        target = static_cast<T>(target | source);
    if (high & kModeOpAnd)
        target = static_cast<T>(target & source);
    if (high & kModeOpXor)
        target = static_cast<T>(target ^ source);
    return target;
}

void MeasureStyle(TextStyle* style)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    Handle cache = port->fontCache;
    SetTextStyleFromRecord(cache, reinterpret_cast<const uint8_t*>(style), style->size);
    FontInfoRecord info{};
    GetFontInfo(&info);
    int32_t height = info.ascent + info.descent;
    style->lineHeight = static_cast<int16_t>(height & 0x7FFF);
    style->ascent = info.ascent;
    if (FontMetricTestStub(0) == 0)
        style->lineHeight = static_cast<int16_t>(style->lineHeight | kStyleFontMissing);
}

void InsertRun(Tables* t, int32_t at, StyleRun run)
{
    int32_t count = t->sr->runCount;
    std::memmove(&t->runs[at + 1], &t->runs[at], sizeof(StyleRun) * static_cast<size_t>(count + 1 - at));
    t->runs[at] = run;
    t->sr->runCount = static_cast<uint16_t>(count + 1);
}

bool AsksForNotification(const TextEditRecord* r, TextLayoutExtension* out)
{
    if (!(r->layoutFlags & kLayoutExtension)
        || GetHandleSize(r->layoutExtension) < static_cast<int32_t>(sizeof(TextLayoutExtension)))
        return false;
    std::memcpy(out, HLock(r->layoutExtension), sizeof *out);
    return out->flags >= kExtensionToolOwned || (out->flags & kExtensionFrame);
}

Fixed LastLineWidth(const TextEditRecord* r)
{
    if (r->lineCount <= 0 || GetHandleSize(r->lineWidths) < 4 * r->lineCount)
        return 0;
    return static_cast<const PackedLong*>(HLock(r->lineWidths))[r->lineCount - 1];
}

} // namespace

void TEApplyStyleByMode(TextStyle* target, int32_t mode, const TextStyle* source)
{
    if (!target || !source || (target->caseFlags & kKeepStyle))
        return;
    uint32_t low = static_cast<uint32_t>(mode) & 0xFFFF, high = static_cast<uint32_t>(mode) >> 16;
    bool measures = (low & (kModeFont | kModeFace | kModeSize)) || (high & kModeBaselineByAscent);
    // Measuring needs the fonts of a drawing session.
    if (measures)
        LiveDrawHooks()->beginSession();
    DrawPort* port = CurrentPort();
    TextState saved{};
    HFONT savedFont = 0;
    if (measures && port)
        GetTextState(&saved, &savedFont, port->fontCache);

    if ((low & kModeFont) && !(target->caseFlags & kKeepFont)) {
        bool japanese = GetAppGlobalByte(kAppGlobalJapanese) != 0;
        bool targetDbcs = IsDbcsFontNumber(target->font) != 0;
        if (!japanese || !targetDbcs || targetDbcs == (IsDbcsFontNumber(source->font) != 0))
            target->font = source->font;
    }
    if ((low & kModeFace) && !(target->caseFlags & kKeepFace)) {
        bool masked = (high & (kModeOpOr | kModeOpAnd)) == (kModeOpOr | kModeOpAnd);
        if (masked)
            target->face &= GetAppGlobalByte(kAppGlobalFaceMask);
        if (low & kModeFaceRemove) {
            target->face = static_cast<uint8_t>(target->face & ~source->face);
        } else if (source->face != 0) {
            target->face = source->scratch ? static_cast<uint8_t>(target->face | source->face) : source->face;
        } else if (!masked) {
            // Plain: the face and what goes with it.
            target->face = 0;
            target->baselineShift = 0;
            target->caseFlags = 0;
            target->reserved1 = 0;
        }
    }
    if ((low & kModeSize) && !(target->caseFlags & kKeepSize))
        target->size = source->size;
    if (low & kModeSizeIncrement) {
        int32_t size = target->size + source->size;
        target->size = static_cast<int16_t>(size < 0 ? 1 : (size > 32767 ? 32767 : size));
    }
    if (low & kModeColor) {
        target->color = source->color;
        target->namedColor = source->namedColor;
    }
    if ((high & kModeBaselineByAscent) && port) {
        SetTextStyleFromRecord(port->fontCache, reinterpret_cast<const uint8_t*>(target), target->size);
        PortFontMetricsRecord metrics{};
        FontMetrics(&metrics);
        int64_t third = (metrics.ascent / 3) >> 16;
        target->baselineShift = Clamp(third * source->baselineShift);
    }
    if (high & kModeBaseline)
        target->baselineShift = source->baselineShift;
    if ((high & (kModeTrackingAdd | kModeTrackingSet)) == (kModeTrackingAdd | kModeTrackingSet))
        target->tracking = Clamp(static_cast<int64_t>(source->tracking) * target->size);
    else if (high & kModeTrackingAdd)
        target->tracking = Clamp(static_cast<int64_t>(target->tracking) + source->tracking);
    else if (high & kModeTrackingSet)
        target->tracking = source->tracking;
    ScaleStyle(target, high, source);
    if (high & kModeCaseFlags)
        target->caseFlags = CombineField<uint32_t>(target->caseFlags, source->caseFlags, high);
    if (high & kModeReserved1)
        target->reserved1 = CombineField<int32_t>(target->reserved1, source->reserved1, high);
    if (high & kModeReserved2)
        target->reserved2 = CombineField<int32_t>(target->reserved2, source->reserved2, high);
    if (high & kModeReserved3)
        target->reserved3 = CombineField<int16_t>(target->reserved3, source->reserved3, high);
    else
        target->reserved3 = 0;
    if (low & (kModeFont | kModeFace | kModeSize))
        MeasureStyle(target);
    Fixed least = -(static_cast<Fixed>(target->size) << 16) / 2;
    if (target->tracking < 0 && target->tracking < least)
        target->tracking = least;
    if (measures && port)
        SetTextState(&saved, savedFont, port->fontCache);
    if (measures)
        LiveDrawHooks()->endSession();
}

int16_t TEGetStyleAt(int32_t offset, TextStyle* out, Handle record)
{
    Tables t;
    if (!out || !Lock(record, &t))
        return 0;
    int32_t count = t.sr->runCount;
    int32_t first = -1;
    for (int32_t i = 0; i <= count; ++i) {
        if (static_cast<int32_t>(t.runs[i].start) >= offset) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return 0;
    int32_t run = offset == 0 || first == 0 ? 0 : first - 1;
    uint16_t index = t.runs[run].styleIndex;
    if (index >= t.sr->styleCount)
        return 0;
    *out = t.styles[index];
    int32_t start = static_cast<int32_t>(t.runs[run].start);
    return start == offset - 1 && start != 0 ? 1 : 0;
}

int32_t TEFindStyleEntry(TextStyle* candidate, Handle record)
{
    Tables t;
    if (!candidate || !Lock(record, &t))
        return -1;
    candidate->scratch = 0;
    int32_t freeSlot = -1;
    for (int32_t i = 0; i < t.sr->styleCount; ++i) {
        TextStyle& entry = t.styles[i];
        entry.scratch = 0;
        const uint8_t* a = reinterpret_cast<const uint8_t*>(&entry) + kComparedFrom;
        const uint8_t* b = reinterpret_cast<const uint8_t*>(candidate) + kComparedFrom;
        if (std::memcmp(a, b, kComparedBytes) == 0) {
            entry.referenceCount = static_cast<uint16_t>(entry.referenceCount + 1);
            return i;
        }
        if (entry.referenceCount == 0 && freeSlot < 0)
            freeSlot = i;
    }
    if (freeSlot >= 0)
        return static_cast<int32_t>(0xFFFF0000u | static_cast<uint32_t>(freeSlot));
    return -1;
}

void TERestyleRun(Handle record, int16_t run, int32_t mode, const TextStyle* source)
{
    Tables t;
    if (!source || !Lock(record, &t) || run < 0 || run >= t.sr->runCount)
        return;
    uint16_t index = t.runs[run].styleIndex;
    TextStyle style = index < t.sr->styleCount ? t.styles[index] : t.styles[0];
    TEApplyStyleByMode(&style, mode, source);
    int32_t found = TEFindStyleEntry(&style, record);
    if (!Lock(record, &t))
        return;
    if (found >= 0) {
        t.runs[run].styleIndex = static_cast<uint16_t>(found);
        return;
    }
    int32_t slot = found != -1 ? (found & 0xFFFF) : t.sr->styleCount;
    if (slot >= t.styleRoom) {
        if (!GrowHandle(t.r->styleTable, static_cast<int32_t>(sizeof(TextStyle))) || !Lock(record, &t))
            return;
    }
    style.referenceCount = 1;
    t.styles[slot] = style;
    if (slot == t.sr->styleCount)
        t.sr->styleCount = static_cast<uint16_t>(t.sr->styleCount + 1);
    t.runs[run].styleIndex = static_cast<uint16_t>(slot);
}

int16_t TERecountStyles(Handle record)
{
    Tables t;
    if (!Lock(record, &t))
        return 0;
    int32_t count = t.sr->styleCount;
    for (int32_t i = 0; i < count; ++i)
        t.styles[i].referenceCount = 0;
    for (int32_t i = 0; i < t.sr->runCount; ++i) {
        uint16_t index = t.runs[i].styleIndex;
        if (index < count)
            t.styles[index].referenceCount = static_cast<uint16_t>(t.styles[index].referenceCount + 1);
    }
    while (count > 1 && t.styles[count - 1].referenceCount == 0)
        --count;
    t.sr->styleCount = static_cast<uint16_t>(count);
    Handle table = t.r->styleTable;
    SetHandleSize(&table, count * static_cast<int32_t>(sizeof(TextStyle)));
    return static_cast<int16_t>(count);
}

int16_t TEMergeRuns(Handle record)
{
    Tables t;
    if (!Lock(record, &t))
        return 1;
    int32_t count = t.sr->runCount, kept = 1;
    for (int32_t i = 1; i <= count; ++i) {
        if (t.runs[i].styleIndex == t.runs[kept - 1].styleIndex)
            continue;
        t.runs[kept++] = t.runs[i];
    }
    t.sr->runCount = static_cast<uint16_t>(kept - 1);
    int32_t size = static_cast<int32_t>(sizeof(StyleRun)) * kept + static_cast<int32_t>(sizeof(TextStyleRecord))
        + kStyleRecordSlack;
    Handle sr = t.r->styleRecord;
    int16_t result = SetHandleSize(&sr, size);
    // The slack is written into documents: it holds zeros.
    if (result == 0) {
        uint8_t* bytes = static_cast<uint8_t*>(HLock(sr));
        std::memset(bytes + size - kStyleRecordSlack, 0, kStyleRecordSlack);
    }
    return result;
}

int16_t TERecalcStyleMetrics(Handle record, int16_t measure)
{
    Tables t;
    if (!Lock(record, &t))
        return 0;
    LiveDrawHooks()->beginSession();
    TextEditRecord* r = t.r;
    uint32_t flags = r->layoutFlags & ~static_cast<uint32_t>(0x1F9);
    Fixed largest = 0;
    for (int32_t i = 0; i < t.sr->styleCount; ++i) {
        TextStyle& style = t.styles[i];
        if (style.referenceCount == 0)
            continue;
        if (measure)
            MeasureStyle(&style);
        bool missing = (style.lineHeight & kStyleFontMissing) != 0;
        bool scaled = style.scaleNumeratorH != style.scaleDenominatorH
            || style.scaleNumeratorV != style.scaleDenominatorV;
        if (scaled)
            flags |= kLayoutScaled | (missing ? kLayoutScaledFontMissing : 0);
        if (style.tracking < 0)
            flags |= kLayoutNegativeTracking | kLayoutTracking;
        else if (style.tracking > 0)
            flags |= kLayoutTracking;
        if (style.color.red == kWhite && style.color.green == kWhite && style.color.blue == kWhite)
            flags |= kLayoutWhiteStyle;
        Fixed ascent = static_cast<Fixed>(style.ascent) << 16;
        if (ascent > largest)
            largest = ascent;
        if (missing)
            flags |= kLayoutFontMissing;
    }
    if (GetAppGlobalShort(kAppGlobalFontCheck) == 0)
        flags &= ~kLayoutFontMissing;
    r = TERecordPtr(record);
    r->layoutFlags = flags;
    r->largestAscent = largest;
    LiveDrawHooks()->endSession();
    return 0;
}

void TESetStyle(int32_t mode, const TextStyle* source, int16_t redraw, Handle* recordRef)
{
    Handle record = recordRef ? *recordRef : 0;
    Tables t;
    if (!source || !Lock(record, &t))
        return;
    LiveDrawHooks()->beginSession();
    SpinBusyCursor();
    SetAppGlobalShort(kAppGlobalChangeCounter, static_cast<int16_t>(GetAppGlobalShort(kAppGlobalChangeCounter) + 2));
    TextStyle src = *source;
    if ((src.scaleNumeratorH == 0 && src.scaleNumeratorV == 0)
        || (src.scaleDenominatorH == 0 && src.scaleDenominatorV == 0)) {
        src.scaleNumeratorH = src.scaleNumeratorV = src.scaleDenominatorH = src.scaleDenominatorV = 1;
    }

    // What a frame or tool extension is told afterwards.
    TextLayoutExtension extension{};
    bool notify = !GetAppGlobalShort(kAppGlobalLayoutSuppressed) && AsksForNotification(t.r, &extension);
    int16_t oldLines = t.r->lineCount;
    Fixed oldLastWidth = LastLineWidth(t.r);
    if (notify && GetAppGlobalShort(kAppGlobalNotifyDeferred)) {
        SetAppGlobalShort(kAppGlobalNotifyPending, 1);
        notify = false;
    }

    TextEditRecord* r = t.r;
    int32_t length = r->textLength;
    if (r->selEnd > length)
        r->selEnd = length;
    if (r->selStart > r->selEnd)
        r->selStart = r->selEnd;
    if (r->selStart < 0)
        r->selStart = 0;
    int32_t start = r->selStart, end = r->selEnd;

    if (start == end) {
        if (length == 0) {
            TERecountStyles(record);
            if (Lock(record, &t)) {
                t.styles[t.runs[0].styleIndex].referenceCount = 0;
                TERestyleRun(record, 0, mode, &src);
                TERecountStyles(record);
                TERecalcStyleMetrics(record, 0);
            }
        } else {
            TextStyle base{};
            Handle typing = r->typingStyle;
            bool hasTyping = GetHandleSize(typing) >= static_cast<int32_t>(2 + sizeof(TextStyle))
                && *static_cast<uint16_t*>(HLock(typing)) > 0;
            if (hasTyping)
                std::memcpy(&base, static_cast<uint8_t*>(HLock(typing)) + 2, sizeof base);
            else
                TEGetStyleAt(start, &base, record);
            TEApplyStyleByMode(&base, mode, &src);
            base.scratch = 0;
            TEKeepTypingStyle(record, &base);
        }
        LiveDrawHooks()->endSession();
        return;
    }

    // Counts settled first: an entry in use whose count is still 0 (a new
    // record's style 0) would otherwise be taken for a free slot.
    TERecountStyles(record);
    if (!Lock(record, &t)) {
        LiveDrawHooks()->endSession();
        return;
    }
    r = t.r;
    // The runs holding the selection's first and last characters.
    int16_t r1 = 0, r2 = 0;
    for (int32_t i = 0; i < t.sr->runCount; ++i) {
        if (static_cast<int32_t>(t.runs[i].start) <= start)
            r1 = static_cast<int16_t>(i);
        if (static_cast<int32_t>(t.runs[i].start) <= end - 1)
            r2 = static_cast<int16_t>(i);
    }
    if (r2 - r1 > 1) {
        if (!GrowHandle(r->styleTable, (r2 - r1 - 1) * static_cast<int32_t>(sizeof(TextStyle)))) {
            LiveDrawHooks()->endSession();
            return;
        }
        for (int16_t i = static_cast<int16_t>(r1 + 1); i < r2; ++i)
            TERestyleRun(record, i, mode, &src);
        SpinBusyCursor();
    }
    if (!Lock(record, &t) || !GrowHandle(t.r->styleRecord, 3 * static_cast<int32_t>(sizeof(StyleRun)))
        || !GrowHandle(t.r->styleTable, (r1 == r2 ? 1 : 2) * static_cast<int32_t>(sizeof(TextStyle)))
        || !Lock(record, &t)) {
        LiveDrawHooks()->endSession();
        return;
    }
    auto runEnd = [&t](int32_t run) { return static_cast<int32_t>(t.runs[run + 1].start); };
    bool endsInside = [&](int32_t run) { return end != runEnd(run) && end != length; }(r2);
    if (r1 == r2) {
        uint16_t index = t.runs[r1].styleIndex;
        if (start == static_cast<int32_t>(t.runs[r1].start)) {
            if (endsInside)
                InsertRun(&t, r1 + 1, StyleRun{static_cast<uint32_t>(end), index});
            TERestyleRun(record, r1, mode, &src);
        } else {
            InsertRun(&t, r1 + 1, StyleRun{static_cast<uint32_t>(start), index});
            if (endsInside)
                InsertRun(&t, r1 + 2, StyleRun{static_cast<uint32_t>(end), index});
            TERestyleRun(record, static_cast<int16_t>(r1 + 1), mode, &src);
        }
    } else {
        if (start != static_cast<int32_t>(t.runs[r1].start)) {
            InsertRun(&t, r1 + 1, StyleRun{static_cast<uint32_t>(start), t.runs[r1].styleIndex});
            ++r1;
            ++r2;
        }
        TERestyleRun(record, r1, mode, &src);
        if (Lock(record, &t) && endsInside)
            InsertRun(&t, r2 + 1, StyleRun{static_cast<uint32_t>(end), t.runs[r2].styleIndex});
        TERestyleRun(record, r2, mode, &src);
    }
    SpinBusyCursor();
    TEMergeRuns(record);
    TERecountStyles(record);
    TERecalcStyleMetrics(record, 0);

    r = TERecordPtr(record);
    RECT before = r->destination;
    TERecalcFrom(record, start);
    r = TERecordPtr(record);
    if (redraw) {
        RECT box = r->destination;
        TEUniteRects(&box, before);
        TEInvalTextRect(&box, record);
    }
    if (notify) {
        ExtensionNotification note{record, oldLines, 0};
        int16_t value = 0;
        if (r->lineCount != oldLines || LastLineWidth(r) < oldLastWidth) {
            value |= 1;
            if (r->lineCount == oldLines)
                note.oldLineCount = kLineCountUnchanged;
        }
        if (value)
            TENotifyExtensionTool(&note, value);
    }
    if (redraw) {
        TextLayoutState changed{};
        changed.firstLine = TEOffsetToLine(record, start > 0 ? start - 1 : 0, 0);
        changed.lastLine = static_cast<int16_t>(TERecordPtr(record)->lineCount - 1);
        changed.documentRect = before;
        TEInvalChangedLines(record, &changed, 0);
    }
    LiveDrawHooks()->endSession();
}

void TEKeepTypingStyle(Handle record, const TextStyle* style)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r || !style)
        return;
    Handle typing = r->typingStyle;
    if (SetHandleSize(&typing, static_cast<int32_t>(2 + sizeof(TextStyle))) != 0)
        return;
    auto* block = static_cast<uint8_t*>(HLock(typing));
    uint16_t one = 1;
    std::memcpy(block, &one, sizeof one);
    std::memcpy(block + 2, style, sizeof *style);
}

void TESetSelectionColor(int16_t mode, const uint8_t* style, int16_t redraw, Handle* record)
{
    if (!style)
        return;
    TextStyle s{};
    std::memcpy(&s.font, style, 2);
    s.face = style[2];
    s.scratch = style[3];
    std::memcpy(&s.size, style + 4, 2);
    std::memcpy(&s.color, style + 6, sizeof s.color);
    s.scaleNumeratorH = s.scaleNumeratorV = s.scaleDenominatorH = s.scaleDenominatorV = 1;
    TESetStyle(static_cast<int32_t>(mode), &s, redraw, record);
}

Handle TEGetRunsHandle(Handle record)
{
    TextEditRecord* r = TERecordPtr(record);
    return r ? r->styleRecord : 0;
}

void TERestoreStyles(Handle* recordRef, Handle styleRecord, Handle styleTable)
{
    Handle record = recordRef ? *recordRef : 0;
    TextEditRecord* r = TERecordPtr(record);
    if (!r || !styleRecord || !styleTable)
        return;
    int32_t runsSize = GetHandleSize(styleRecord), tableSize = GetHandleSize(styleTable);
    Handle sr = r->styleRecord, table = r->styleTable;
    if (SetHandleSize(&sr, runsSize) != 0 || SetHandleSize(&table, tableSize) != 0)
        return;
    r = TERecordPtr(record);
    std::memcpy(HLock(sr), HLock(styleRecord), static_cast<size_t>(runsSize));
    std::memcpy(HLock(table), HLock(styleTable), static_cast<size_t>(tableSize));
    TERecalcStyleMetrics(record, 0);
    TECalText(recordRef);
}
