/*
 * Turns the state of a drag into one counted string and shows it in the information bar, in the
 * size readout, or in both. A caller sets the readout kind in program variable 12 and then calls
 * UpdateDragReadout, which takes the snapped pointer, moves the ruler markers and, when a redraw
 * is due, has FormatDragReadout build the text. Both ways out of that call reset the kind, so it
 * must be set again before each update. The mode in variable 11 decides whether the time limit
 * between redraws applies. What was last shown is kept in gReadout, which the setters at the end
 * also change.
 */
#include "shell/document/drag_readout.h"
#include "shell/document/rulers.h"

#include <cmath>
#include <cstring>

#include "core/app_globals.h"
#include "core/counted_string.h"
#include "core/memory.h"
#include "core/measurement.h"
#include "core/unit_settings.h"
#include "document/document_state.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/snapping.h"
#include "render/mac_primitives_numbers.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/segment_readout.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/drag_move.h"
#include "shell/document/info_bar.h"
#include "shell/document/size_readout.h"
#include "shell/document/track_feedback.h"
#include "win/system.h"
#include "core/input_state.h"

namespace {

constexpr int32_t kVarReadoutText = 10;
constexpr int32_t kVarReadoutMode = 11;
constexpr int32_t kVarReadoutKind = 12;
constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarMode = 29;
constexpr int32_t kVarPaintObject = 35;
constexpr int32_t kVarCurrentUnitName = 105;
constexpr int32_t kVarScreenAngles = 135;
constexpr int32_t kVarZeroPoint = 151;
constexpr int32_t kVarDoubleByteText = 301;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kPaintMode = 30;
constexpr int16_t kFinalUpdate = -1;
// Milliseconds of GetTickCount that must pass before a mere pointer movement redraws the text.
constexpr DWORD kThrottle = 95;
// An x stored in lastCursor so that the next comparison with the pointer counts as a movement.
constexpr int16_t kUnshown = -305;
constexpr int16_t kNoView = -99;
constexpr unsigned kRadiusText = 3503;

// What the last redraw showed and when. The fields change only when text is really shown, so
// movements skipped by the throttle still count as movement at the next call.
struct ReadoutState {
    POINT lastCursor{kUnshown, 0};
    DWORD lastTime = 0;
    int16_t lastSnap = 0;
    POINT moveView{kNoView, kNoView};
    // The bar shows the selection's description, which must give way to the
    // readout as soon as there is no selection to describe.
    bool describing = false;
};

ReadoutState gReadout;

void AppendChars(unsigned char* out, const char* text)
{
    PStrAppendText(out, text);
}

// The sign takes two bytes when double-byte text is on and one otherwise, so the length of the
// readout depends on that setting.
void AppendDegreeSign(unsigned char* out)
{
    if (GetAppGlobalByte(kVarDoubleByteText) != 0) {
        PStrAppendChar(out, static_cast<char>(0x81));
        PStrAppendChar(out, static_cast<char>(0x8B));
    } else {
        PStrAppendChar(out, static_cast<char>(0xB0));
    }
}

void AppendNumber(unsigned char* out, int32_t n)
{
    unsigned char digits[16];
    NumToString(n, digits);
    PStrCat(out, digits);
}

// The measurement without the blanks that surround it.
void AppendValue(unsigned char* out, Fixed distance)
{
    Str255 text;
    FormatMeasurement(distance, text);
    // The first and last characters are dropped, so at least two are needed; a shorter length
    // would wrap round in the unsigned subtraction below.
    if (text[0] < 2)
        return;
    text[text[0]] = 0;
    unsigned char inner[256];
    // A text of 7 characters such as " 12 mm " gives length 5, copied from index 2, just after the
    // length byte and the leading blank.
    inner[0] = static_cast<unsigned char>(text[0] - 2);
    std::memcpy(inner + 1, text + 2, inner[0]);
    PStrCat(out, inner);
}

void AppendPair(unsigned char* out, bool offset, Fixed h, Fixed v)
{
    AppendChars(out, offset ? "dX " : "X ");
    AppendValue(out, h);
    AppendChars(out, offset ? "   dY " : "   Y ");
    AppendValue(out, v);
    AppendChars(out, " ");
}

// The zero point is stored as two whole numbers of units, horizontal first, and is converted to a
// distance before it is subtracted from document positions.
Fixed ZeroPointDistance(bool horizontal)
{
    int16_t zero[2] = {0, 0};
    AccessAppGlobal(kVarZeroPoint, zero, kAppGlobalGet);
    return UnitsToDistance(Long2Fix(horizontal ? zero[0] : zero[1]));
}

// Ids below 2 and unused ids give no extent. A line is measured by its end points; if its data is
// too short for that, the object's own rectangle is used instead.
bool ObjectExtent(int16_t object, LongRect* out)
{
    if (object < 2 || !IsObjectIdInUse(object))
        return false;
    if (GetObjectRecord(object)->kind == kKindLine && LineOutlineBounds(out, object))
        return true;
    GetObjectLongRect(out, object);
    return true;
}

int16_t DisplayDegrees(int16_t degrees)
{
    if (GetAppGlobalShort(kVarScreenAngles) == 0)
        degrees = ScreenToMacAngle(degrees);
    // The remainder keeps the sign of its operand, so -30 stays -30 and becomes 330 below, while
    // 450 becomes 90. The result lies in 0 to 359.
    degrees = static_cast<int16_t>(degrees % 360);
    return degrees < 0 ? static_cast<int16_t>(degrees + 360) : degrees;
}

void ShowText(const unsigned char* text)
{
    RECT area;
    if (GetInfoTextRect(0, &area))
        ShowInfoText(text, &area);
}

// The readout's look at the pointer offers it to no tool.
void SnappedPointerForReadout(POINT* pointer)
{
    // Feedback is resumed only if it was running before, so a suppression set by the caller
    // outlives this call.
    bool suppressed = IsTrackFeedbackSuppressed() != 0;
    SuppressTrackFeedback();
    GetSnappedPointer(pointer, 0);
    if (!suppressed)
        ResumeTrackFeedback();
}

bool IdleSelection()
{
    return GetAppGlobalShort(kVarCurrentTool) == kSelectionTool && GetSelectionState() != kSelectionNone
           && !PrimaryButtonDown();
}

} // namespace

// The meaning of `value` depends on `kind`: two packed words, a number, an object id or a pointer
// that is read during the call only. Kinds without a case of their own end in the position text
// after the switch.
void FormatDragReadout(int16_t kind, intptr_t value, POINT pointer, unsigned char* out)
{
    if (!out)
        return;
    out[0] = 0;
    // The casts keep the sign, so a low word of 0xFFF6 is the coordinate -10.
    int16_t low = static_cast<int16_t>(value & 0xFFFF);
    int16_t high = static_cast<int16_t>((value >> 16) & 0xFFFF);
    switch (kind) {
    case kReadoutNumbers:
        AppendChars(out, " ");
        AppendNumber(out, low);
        AppendChars(out, " ");
        AppendDegreeSign(out);
        AppendChars(out, "  d ");
        AppendNumber(out, high);
        AppendDegreeSign(out);
        AppendChars(out, " ");
        return;
    case kReadoutNumberUnit: {
        AppendChars(out, " ");
        AppendNumber(out, low);
        AppendDegreeSign(out);
        AppendChars(out, " ");
        const uint8_t* name = AppGlobalAddress(kVarCurrentUnitName);
        // The name is appended only if its length byte fits within the variable, so the copy
        // cannot run past its end.
        if (name && name[0] < AppGlobalSize(kVarCurrentUnitName))
            PStrCat(out, name);
        return;
    }
    case kReadoutRadius: {
        char text[80];
        text[0] = 0;
        LoadProgramString(kRadiusText, text, sizeof text);
        AppendChars(out, text);
        AppendChars(out, " ");
        // The halving drops a remainder: both 150 and 151 show 75.
        AppendNumber(out, static_cast<int32_t>(value / 2));
        return;
    }
    case kReadoutOffset: {
        const auto* offset = reinterpret_cast<const LongPt*>(value);
        if (offset)
            AppendPair(out, true, -offset->h, -offset->v);
        return;
    }
    case kReadoutRect:
    case kReadoutRectText:
    case kReadoutObject: {
        LongRect r{};
        bool have = false;
        if (kind == kReadoutObject) {
            have = ObjectExtent(static_cast<int16_t>(value), &r);
        } else if (const auto* given = reinterpret_cast<const LongRect*>(value)) {
            r = *given;
            have = true;
        }
        // With a null rectangle or an unused object the text stays empty. The absolute values
        // allow corners given in reverse order.
        if (have)
            AppendPair(out, false, LongAbs(r.right - r.left), LongAbs(r.bottom - r.top));
        return;
    }
    default:
        break;
    }
    POINT at = pointer;
    if (kind == kReadoutGivenPoint)
        at = POINT{low, high};
    // A nonzero value is a packed window point to measure from; zero means there is none. Both
    // ends are converted to document coordinates before the subtraction, so the offset is a
    // document distance and not a pixel count.
    if (kind == kReadoutPointer && value != 0) {
        Fixed h = WindowToDocH(static_cast<int16_t>(at.x)) - WindowToDocH(low);
        Fixed v = WindowToDocV(static_cast<int16_t>(at.y)) - WindowToDocV(high);
        AppendPair(out, true, h, v);
        return;
    }
    Fixed h = WindowToDocH(static_cast<int16_t>(at.x)) - ZeroPointDistance(true);
    Fixed v = WindowToDocV(static_cast<int16_t>(at.y)) - ZeroPointDistance(false);
    AppendPair(out, false, h, v);
    // The named kinds are all negative, so a kind of zero or more is itself an angle in degrees,
    // added after the position.
    if (kind >= 0) {
        AppendChars(out, " ");
        AppendNumber(out, DisplayDegrees(kind));
        AppendDegreeSign(out);
    }
}

void UpdateDragReadout(intptr_t value)
{
    DocumentState& doc = TheDocumentState();
    POINT pointer{0, 0};
    int16_t kind = GetAppGlobalShort(kVarReadoutKind);
    bool infoShown = doc.displayFlag238 != 0;
    bool sizeShown = SizeReadoutShown();
    // With nothing to show, the kind is still reset, or it would be applied to the next caller's
    // value.
    if (!infoShown && doc.rulersShown == 0 && !sizeShown) {
        SnappedPointerForReadout(&pointer);
        SetAppGlobalShort(kVarReadoutKind, kReadoutPointer);
        return;
    }
    // The port state is pushed before any drawing and popped at the end; a return added in between
    // would leave the two unbalanced.
    PortProcTable* procs = LivePortProcs();
    if (procs)
        procs->pushState();
    SnappedPointerForReadout(&pointer);
    if (doc.rulersShown)
        UpdateRulerMarkers(kind == kReadoutGivenPoint ? POINT{static_cast<int16_t>(value & 0xFFFF),
                                                              static_cast<int16_t>((value >> 16) & 0xFFFF)}
                                                      : pointer);
    if (IdleSelection()) {
        if (infoShown)
            ShowSelectionDescription();
        // Remembered so that the first update after the selection stops being idle replaces the
        // description at once, without waiting for movement or the throttle.
        gReadout.describing = infoShown;
    } else if (infoShown || sizeShown) {
        DWORD now = GetTickCount();
        bool moved = pointer.x != gReadout.lastCursor.x || pointer.y != gReadout.lastCursor.y;
        int16_t snap = GetTrackState().pointConstrained;
        bool final = GetAppGlobalShort(kVarReadoutMode) == kFinalUpdate;
        // Movement alone must wait for the throttle; a final update, a change of the snap state or
        // a leftover description does not. The unsigned subtraction survives the wrap of the tick
        // count: from 0xFFFFFFF0 to 0x60 is 112, which is over 95.
        if ((moved && now - gReadout.lastTime > kThrottle) || final || snap != gReadout.lastSnap
            || gReadout.describing) {
            gReadout.describing = false;
            gReadout.lastCursor = pointer;
            gReadout.lastTime = now;
            gReadout.lastSnap = snap;
            Str255 text;
            if (MemError() == memFullErr) {
                text[0] = 0;
                PStrAppendText(text, "Out of Memory");
            } else if (kind == kReadoutPresetText || kind == kReadoutRectText) {
                // The text was prepared beforehand in variable 10, so `value` is not read for
                // these two kinds.
                const uint8_t* preset = AppGlobalAddress(kVarReadoutText);
                uint16_t room = AppGlobalSize(kVarReadoutText);
                text[0] = 0;
                if (preset && preset[0] < room)
                    PStrCat(text, preset);
            } else {
                FormatDragReadout(kind, value, pointer, text);
            }
            if (infoShown)
                ShowText(text);
            if (sizeShown)
                ShowSizeReadout(text[0], SizeReadoutSplit(text), reinterpret_cast<const char*>(text + 1), pointer);
        }
    }
    SetAppGlobalShort(kVarReadoutKind, kReadoutPointer);
    if (procs)
        procs->popState();
}

// Forces a redraw with the mode at -1, then leaves the mode at 0 and does not restore an earlier
// one.
void FinishDragReadout()
{
    SetAppGlobalShort(kVarReadoutMode, kFinalUpdate);
    UpdateDragReadout(0);
    SetAppGlobalShort(kVarReadoutMode, 0);
}

void ShowRectReadout(LongPt a, LongPt b)
{
    LongRect r{a.v < b.v ? a.v : b.v, a.h < b.h ? a.h : b.h, a.v < b.v ? b.v : a.v, a.h < b.h ? b.h : a.h};
    if (GetAppGlobalShort(kVarMode) == kPaintMode) {
        int16_t paint = GetAppGlobalShort(kVarPaintObject);
        int16_t reduction = IsObjectIdInUse(paint) ? GetObjectRecord(paint)->param3 : 0;
        // Only a negative param3 scales the size: with -4, a width of 200 is reported as 50.
        if (reduction < 0) {
            r.right = r.left + (r.right - r.left) / -reduction;
            r.bottom = r.top + (r.bottom - r.top) / -reduction;
        }
    }
    int16_t mode = GetAppGlobalShort(kVarReadoutMode);
    // Any mode but -1 keeps the throttle in force, even if the caller was in a final update; the
    // caller's mode is put back afterwards.
    SetAppGlobalShort(kVarReadoutMode, 1);
    SetAppGlobalShort(kVarReadoutKind, kReadoutRect);
    UpdateDragReadout(reinterpret_cast<intptr_t>(&r));
    SetAppGlobalShort(kVarReadoutMode, mode);
}

// Works out the length by Pythagoras in floating point, since squares of Fixed values would
// overflow: differences of 3 and 4 points give 5, stored as 327680. The final mode then makes the
// preset text appear without the throttle.
void ShowLineReadout(LongPt a, LongPt b)
{
    long double dh = (b.h - a.h) / 65536.0L;
    long double dv = (b.v - a.v) / 65536.0L;
    Fixed length = static_cast<Fixed>(std::sqrt(static_cast<double>(dh * dh + dv * dv)) * 65536.0);
    FormatSegmentReadout(static_cast<int16_t>(FixRound(b.h - a.h)), static_cast<int16_t>(FixRound(b.v - a.v)),
                         length);
    gReadout.lastCursor.x = kUnshown;
    int16_t mode = GetAppGlobalShort(kVarReadoutMode);
    SetAppGlobalShort(kVarReadoutMode, kFinalUpdate);
    SetAppGlobalShort(kVarReadoutKind, kReadoutPresetText);
    UpdateDragReadout(0);
    SetAppGlobalShort(kVarReadoutMode, mode);
}

// The impossible x makes the pointer count as moved, and the zero time makes the elapsed time the
// whole tick count.
void SetReadoutFirstUpdate()
{
    gReadout.lastCursor.x = kUnshown;
    gReadout.lastTime = 0;
}

void SetReadoutMoveView(POINT point)
{
    gReadout.moveView = point;
}

// Both coordinates at -99 mean that no point is set; ReadoutMoveView returns them as they are, so
// its callers must test for them.
void ClearReadoutMoveView()
{
    gReadout.moveView = POINT{kNoView, kNoView};
}

POINT ReadoutMoveView()
{
    return gReadout.moveView;
}
