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
#include "render/state_procs.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"

namespace {

// Replaces drawing procedures in the live tables while a job prints, and hands cases back to the
// procedures saved by the job. InstallPrinterOverrides must run after those saves, or the
// fallbacks would find the overrides themselves and call them without end. Curves go out through
// the driver's Bézier mode when it has one, images through StretchDIBits, and raw PostScript text
// through the byte output of the draw hooks.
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

// Answers the driver's previous mode, which the caller needs for restoring it, or 0 when the
// driver does not know the escape.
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
    // The text-run procedure with fractional advances goes in here once the
    // text engine's run drawing exists.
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
    // Every segment is stored as four points, its start anchor, two controls and end anchor, so
    // the start repeats the end before it. Eight points make two segments and 2 * 3 + 1 = 7
    // compact points; from[4], the repeated anchor, is left out.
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
    // Strokes that have to be built as polygons, and paths with arrowheads, stay with the saved
    // procedure. This is decided before the driver's mode is touched, so nothing needs undoing.
    if (NeedsPolygonStroke(verb) || port->arrowsOn) {
        SavedBezier(verb, block);
        return;
    }
    HDC dc = port->dc;
    int previous = SetPolyMode(dc, kPolyModeBezier);
    // From here on the driver is in Bézier mode, and each way out has to set the previous mode
    // again, or later polygons would be taken as curves.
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
    // polygonPoints takes its count as an int16_t, so a path of more than 32767 points falls back
    // to the saved procedure.
    if (!device || points <= 0 || points > 0x7FFF) {
        DisposeHandle(device);
        DisposeHandle(compact);
        SetPolyMode(dc, static_cast<int16_t>(previous));
        SavedBezier(verb, block);
        return;
    }
    // The pattern is saved first because SetFillForVerb may change the port's fill; it is put back
    // after the drawing.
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
    // A source rectangle that is empty or reaches outside the image draws nothing; it is not
    // clipped.
    if (s.left < 0 || s.top < 0 || s.right > facts.width || s.bottom > facts.height || s.right <= s.left
        || s.bottom <= s.top)
        return;
    auto* bytes = reinterpret_cast<uint8_t*>(const_cast<PaintObjectData*>(image));
    // A stale size would make the driver read the wrong number of bytes.
    uint32_t sizeImage;
    std::memcpy(&sizeImage, bytes + kSizeImageOffset, sizeof sizeImage);
    // The zero is written into the caller's image, so its memory must be writable despite the
    // const parameter.
    if (sizeImage != 0) {
        sizeImage = 0;
        std::memcpy(bytes + kSizeImageOffset, &sizeImage, sizeof sizeImage);
    }
    const RECT& d = *dest;
    DWORD rop = BitmapTransferForMode(static_cast<int16_t>(mode & 7)).rop;
    // The source y of a bottom-up DIB counts from the lowest row. For an image 100 rows high and
    // source rows 10 to 30, it is 100 - 30 = 70.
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
    // The kind stays 0 when the object's data is too short to hold the attributes, so a cut record
    // is never read past its end.
    int16_t kind = 0;
    if (record && data && record->dataSize >= sizeof(TextAttributes))
        std::memcpy(&kind, data + offsetof(TextAttributes, transformKind), sizeof kind);
    if (kind != kTextRawPostScript)
        return saved ? ObjectDrawSlot(saved, kDrawSlotText)(verb, object) : 0;
    DrawPort* port = CurrentPort();
    if (!port)
        return 0;
    bool postScriptPort = port->portType == kPortTypePostScript;
    // On a GDI port the raw text is dropped unless the stored printer is marked as PostScript.
    if (!postScriptPort && UsePPDSettings() != 1)
        return 0;
    TextLayoutState state{};
    Handle work = LoadTextObjectState(object, &state);
    if (state.text && state.textLength > 0) {
        if (!postScriptPort)
            Ignore(port->dc, 1);
        LiveDrawHooks()->writeBytes(state.text, state.textLength);
        // The flush comes before the driver's own output is switched on again, so that the
        // buffered bytes leave while it is still suppressed.
        LiveDrawHooks()->flush();
        if (!postScriptPort)
            Ignore(port->dc, 0);
    }
    if (work)
        DisposeHandle(work);
    EndDrawingFreeFontCache(state.fontCache);
    return 0;
}
