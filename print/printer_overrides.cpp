// The printer drawing overrides of a print job in GDI mode: native Bézier
// curves and direct image transfers.
#include "print/printer_overrides.h"

#include <cstring>

#include "core/memory.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "print/print_job.h"
#include "print/printer_records.h"
#include "render/draw_hooks.h"
#include "render/drawing_session.h"
#include "render/object_draw_table.h"
#include "text/text_object_data.h"
#include "render/draw_port.h"
#include "render/gdi_bitmap_procs.h"
#include "render/gdi_shape_procs.h"
#include "render/gdi_text_procs.h"
#include "render/mac_primitives_pen.h"
#include "core/app_globals.h"
#include "render/state_procs.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"

namespace {

constexpr int16_t kPolyModeBezier = 2;
constexpr int16_t kPortTypePostScript = 5;
constexpr uint32_t kImageInfoOffset = 12;
constexpr uint32_t kSizeImageOffset = kImageInfoOffset + 20; // biSizeImage

PortProcTable* Saved()
{
    return PrintJobSavedPortProcs();
}

void SavedBezier(int16_t verb, const PointBlock* block)
{
    if (PortProcTable* saved = Saved())
        saved->bezierPath(verb, block);
}

int SetPolyMode(HDC dc, int16_t mode)
{
    return Escape(dc, SET_POLY_MODE, sizeof mode, reinterpret_cast<LPCSTR>(&mode), nullptr);
}

} // namespace

void InstallPrinterOverrides(bool gdiMode)
{
    PortProcTable* procs = LivePortProcs();
    if (!procs)
        return;
    ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText) = PrintDrawTextObject;
    // The colour setters (library colours to their CMYK values) go in here,
    // in both modes, once the colour libraries exist.
    if (!gdiMode)
        return;
    procs->bezierPath = PrintBezierPath;
    procs->drawBitmap = PrintDrawBitmap;
    procs->drawTextRun = PrintDrawTextRun;
}

int32_t CompactBezierPoints(const PointBlock* block, Handle* out)
{
    if (!out)
        return 0;
    *out = 0;
    if (!block)
        return 0;
    int32_t count = BlockCount(block);
    if (count < 4 || count > 0x0FFFFFFF)
        return 0;
    int32_t segments = count / 4;
    int32_t compact = segments * 3 + 1;
    Handle h = NewHandleCore(compact * static_cast<int32_t>(sizeof(LongPt)), GMEM_MOVEABLE);
    auto* to = h ? static_cast<LongPt*>(HLock(h)) : nullptr;
    if (!to) {
        if (h)
            DisposeHandle(h);
        return 0;
    }
    const LongPt* from = BlockPoints(block) + 1;
    to[0] = LoadPortField<LongPt>(&from[0]);
    for (int32_t s = 0; s < segments; ++s) {
        to[1 + s * 3] = LoadPortField<LongPt>(&from[s * 4 + 1]);
        to[2 + s * 3] = LoadPortField<LongPt>(&from[s * 4 + 2]);
        to[3 + s * 3] = LoadPortField<LongPt>(&from[s * 4 + 3]);
    }
    *out = h;
    return compact;
}

void PrintBezierPath(int16_t verb, const PointBlock* block)
{
    DrawPort* port = CurrentPort();
    if (!port || !block)
        return;
    if (NeedsPolygonStroke(verb) || port->arrowsOn) {
        SavedBezier(verb, block);
        return;
    }
    HDC dc = port->dc;
    int previous = SetPolyMode(dc, kPolyModeBezier);
    if (previous == 0) {
        SavedBezier(verb, block);
        return;
    }
    Handle compact = 0;
    int32_t n = CompactBezierPoints(block, &compact);
    if (!compact) {
        SetPolyMode(dc, static_cast<int16_t>(previous));
        SavedBezier(verb, block);
        return;
    }
    Handle device = 0;
    int32_t points = ConvertPathToWindowPoints(&device, static_cast<const LongPt*>(HLock(compact)), n, 0, 0);
    if (!device || points <= 0 || points > 0x7FFF) {
        DisposeHandle(device);
        DisposeHandle(compact);
        SetPolyMode(dc, static_cast<int16_t>(previous));
        SavedBezier(verb, block);
        return;
    }
    PortPattern saved = port->fillPattern;
    verb = SetFillForVerb(verb);
    PreparePenAndFill();
    LivePortProcs()->polygonPoints(verb, static_cast<const POINT*>(HLock(device)), static_cast<int16_t>(points));
    SetPolyMode(dc, static_cast<int16_t>(previous));
    SetFillFromPattern(verb, &saved);
    DisposeHandle(device);
    DisposeHandle(compact);
}

void PrintDrawBitmap(const PaintObjectData* image, const RECT* source, const RECT* dest, int16_t mode)
{
    DrawPort* port = CurrentPort();
    if (!port || !port->dc || !image || !source || !dest)
        return;
    PaintImageInfo facts;
    if (!ReadPaintImageInfo(image, &facts))
        return;
    const RECT& s = *source;
    if (s.left < 0 || s.top < 0 || s.right > facts.width || s.bottom > facts.height || s.right <= s.left
        || s.bottom <= s.top)
        return;
    auto* bytes = reinterpret_cast<uint8_t*>(const_cast<PaintObjectData*>(image));
    // A stale size would make the driver read the wrong number of bytes.
    uint32_t sizeImage;
    std::memcpy(&sizeImage, bytes + kSizeImageOffset, sizeof sizeImage);
    if (sizeImage != 0) {
        sizeImage = 0;
        std::memcpy(bytes + kSizeImageOffset, &sizeImage, sizeof sizeImage);
    }
    const RECT& d = *dest;
    DWORD rop = BitmapTransferForMode(static_cast<int16_t>(mode & 7)).rop;
    StretchDIBits(port->dc, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, facts.height - s.bottom,
                  s.right - s.left, s.bottom - s.top, bytes + facts.bitsOffset,
                  reinterpret_cast<const BITMAPINFO*>(bytes + kImageInfoOffset), DIB_RGB_COLORS, rop);
}

namespace {

void Ignore(HDC dc, int16_t on)
{
    Escape(dc, POSTSCRIPT_IGNORE, 0, reinterpret_cast<LPCSTR>(&on), nullptr);
}

} // namespace

int32_t PrintDrawTextObject(int16_t verb, int16_t object)
{
    ObjectDrawTable* saved = PrintJobSavedObjectDraw();
    const ObjectRecord* record = GetObjectRecord(object);
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    int16_t kind = 0;
    if (record && data && record->dataSize >= sizeof(TextAttributes))
        std::memcpy(&kind, data + offsetof(TextAttributes, transformKind), sizeof kind);
    if (kind != kTextRawPostScript)
        return saved ? ObjectDrawSlot(saved, kDrawSlotText)(verb, object) : 0;
    DrawPort* port = CurrentPort();
    if (!port)
        return 0;
    bool postScriptPort = port->portType == kPortTypePostScript;
    if (!postScriptPort && UsePPDSettings() != 1)
        return 0;
    TextLayoutState state{};
    Handle work = LoadTextObjectState(object, &state);
    if (state.text && state.textLength > 0) {
        if (!postScriptPort)
            Ignore(port->dc, 1);
        LiveDrawHooks()->writeBytes(state.text, state.textLength);
        LiveDrawHooks()->flush();
        if (!postScriptPort)
            Ignore(port->dc, 0);
    }
    if (work)
        DisposeHandle(work);
    EndDrawingFreeFontCache(state.fontCache);
    return 0;
}

// Text runs with letter and word spacing.

namespace {

constexpr int16_t kUnderlineFaces = 0x04 | 0x80;
constexpr char kSpaces[] = "                 "; // 17

struct PendingGap {
    bool pending = false;
    POINT at{0, 0};
    Fixed advance = 0;
};
PendingGap gGap;

Fixed FixedGlobal(int32_t index)
{
    int32_t value = 0;
    AccessAppGlobal(index, &value, kAppGlobalGet);
    return value;
}

void SetFixedGlobal(int32_t index, Fixed value)
{
    AccessAppGlobal(index, &value, kAppGlobalSet);
}

POINT Pen(HDC dc)
{
    DWORD p = GetCurrentPosition(dc);
    return POINT{static_cast<int16_t>(LOWORD(p)), static_cast<int16_t>(HIWORD(p))};
}

// Characters drawn at the pen, which comes back to where it was.
void TextAtPen(HDC dc, const char* text, int16_t count)
{
    POINT at = Pen(dc);
    LivePortProcs()->textOut(dc, at.x, at.y, text, count);
    MoveTo(dc, at.x, at.y);
}

// Blanks that underline a gap of `advance` pixels drawn at a point.
void UnderlineGap(HDC dc, POINT at, Fixed advance, Fixed spaceWidth)
{
    if (spaceWidth < 1)
        spaceWidth = 1;
    int32_t n = static_cast<int32_t>((static_cast<int64_t>(FixDiv(advance, spaceWidth)) + 0xEFFF) >> 16);
    n = n < 1 ? 1 : (n > 15 ? 15 : n);
    POINT back = Pen(dc);
    MoveTo(dc, at.x, at.y);
    LivePortProcs()->textOut(dc, at.x, at.y, kSpaces, static_cast<int16_t>(n));
    MoveTo(dc, back.x, back.y);
}

// The pen moved by the whole part of the accumulator (rounded down); the
// fraction stays.
void StepByWhole(Fixed* accumulator)
{
    int32_t whole = *accumulator >> 16;
    if (whole != 0)
        RotatedMove(static_cast<int16_t>(whole), 0);
    *accumulator -= static_cast<Fixed>(static_cast<uint32_t>(whole) << 16);
}

void DrawChunk(HDC dc, const char* text, int32_t from, int32_t to)
{
    if (to <= from)
        return;
    TextAtPen(dc, text + from, static_cast<int16_t>(to - from));
    AdvanceByTextWidth(text + from, static_cast<int16_t>(to - from));
}

} // namespace

void AdvanceByTextWidth(const char* text, int16_t count)
{
    if (!text || count <= 0)
        return;
    Fixed charExtra = FixedGlobal(kAppGlobalCharExtra), spaceExtra = FixedGlobal(kAppGlobalSpaceExtra);
    SetFixedGlobal(kAppGlobalCharExtra, 0);
    SetFixedGlobal(kAppGlobalSpaceExtra, 0);
    TextRangeRecord range{text, 0, count, {}, 0};
    Fixed width = LivePortProcs()->measureText(&range);
    SetFixedGlobal(kAppGlobalCharExtra, charExtra);
    SetFixedGlobal(kAppGlobalSpaceExtra, spaceExtra);
    RotatedMove(static_cast<int16_t>(width >> 16), 0);
}

void PrintDrawTextRun(const char* text, int16_t count)
{
    DrawPort* port = CurrentPort();
    if (!port || !port->dc || !text || count < 0)
        return;
    HDC dc = port->dc;
    bool underlined = (port->textFace & kUnderlineFaces) != 0;
    Fixed spaceWidth = port->spaceWidth;
    if (gGap.pending) {
        gGap.pending = false;
        if (underlined)
            UnderlineGap(dc, gGap.at, gGap.advance, spaceWidth);
    }
    Fixed charExtra = FixedGlobal(kAppGlobalCharExtra), spaceExtra = FixedGlobal(kAppGlobalSpaceExtra);
    if (charExtra == 0 && spaceExtra == 0 && !port->rotationOn) {
        DrawChunk(dc, text, 0, count);
        return;
    }
    Fixed* accumulator = TextRunAdvance();
    int32_t from = 0;
    for (int32_t i = 0; i < count; ++i) {
        *accumulator += text[i] == ' ' ? spaceExtra : charExtra;
        bool forward = *accumulator >= kFixedOne;
        if (!forward && (*accumulator >> 16) > -2)
            continue;
        DrawChunk(dc, text, from, i + 1);
        from = i + 1;
        if (forward && underlined) {
            if (i < count - 1) {
                UnderlineGap(dc, Pen(dc), *accumulator, spaceWidth);
            } else {
                gGap.pending = true;
                gGap.at = Pen(dc);
                gGap.advance = *accumulator;
            }
        }
        StepByWhole(accumulator);
    }
    DrawChunk(dc, text, from, count);
    StepByWhole(accumulator);
}
