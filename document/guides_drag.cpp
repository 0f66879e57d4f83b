// DragGuide: the interactive drag of one guide with not-xor feedback lines,
// placing, moving or deleting it at the release, with undo.
#include "document/guides_drag.h"

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/events.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/guides_view.h"
#include "document/object_bookkeeping.h"
#include "document/undo_internal.h"
#include "document/undo_record.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/user_input.h"
#include "win/user_paint.h"

namespace {

constexpr int32_t kVarReadoutKind = 12;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarControlAtPress = 245;
constexpr int32_t kVarFrameWindow = 257;
constexpr int16_t kGuideReadout = -6;
constexpr int16_t kNoLine = -1000;
constexpr int16_t kFullLength = 32766;
constexpr int16_t kHorizontalGuideCursor = 7;
constexpr int16_t kVerticalGuideCursor = 8;
constexpr int16_t kNotXorMode = 10;
constexpr DWORD kStepMilliseconds = 5;
constexpr uint8_t kCheckerboard[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

HDC PortDC()
{
    DrawPort* port = CurrentPort();
    return port != nullptr ? LoadPortField<HDC>(&port->dc) : 0;
}

void DrawGuideLine(bool horizontal, int16_t at)
{
    if (horizontal)
        DrawFullWidthLine(at);
    else
        DrawFullHeightLine(at);
}

int16_t WindowCoordinate(bool horizontal, Fixed position)
{
    if (position == 0)
        return kNoLine;
    return horizontal ? DocToWindowV(position) : DocToWindowH(position);
}

// The pen and fill of the feedback lines.
void PrepareFeedbackPort()
{
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    if (procs == nullptr || port == nullptr)
        return;
    ColorStruct fore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    procs->resetState();
    procs->setPenMode(kNotXorMode);
    procs->setPenPatternIndexAndColors(0, &fore, &back);
    procs->setFillPatternAndColors(kCheckerboard, &fore, &back);
}

// A strip across the drawing area from `at` - 1 - grow to `at` + 1 + grow.
HRGN GuideStrip(bool horizontal, int16_t at, const RECT& area, int16_t grow)
{
    if (horizontal)
        return CreateRectRgn(area.left - grow, at - 1 - grow, area.right + grow, at + 2 + grow);
    return CreateRectRgn(at - 1 - grow, area.top - grow, at + 2 + grow, area.bottom + grow);
}

// The strips at the old and (when placed) the new line, grown by a pixel on
// every side, invalidated in the view with erasing.
void InvalidateGuideStrips(bool horizontal, int16_t before, int16_t release, bool placed)
{
    HWND view = GetActiveViewWindow();
    if (view == 0)
        return;
    RECT area;
    GetDrawingAreaRect(&area);
    HRGN strips = GuideStrip(horizontal, before, area, 1);
    if (placed) {
        HRGN after = GuideStrip(horizontal, release, area, 1);
        CombineRgn(strips, strips, after, RGN_OR);
        DeleteObject(after);
    }
    InvalidateRgn(view, strips, TRUE);
    DeleteObject(strips);
}

} // namespace

void DrawFullWidthLine(int16_t y)
{
    HDC dc = PortDC();
    if (dc == 0)
        return;
    MoveTo(dc, 0, y);
    LineTo(dc, kFullLength, y);
}

void DrawFullHeightLine(int16_t x)
{
    HDC dc = PortDC();
    if (dc == 0)
        return;
    MoveTo(dc, x, 0);
    LineTo(dc, x, kFullLength);
}

int16_t TrackGuideLine(bool horizontal, int16_t start)
{
    int16_t line = start;
    POINT last{0, 0};
    DWORD lastTime = 0;
    bool first = true;
    while (PumpMessagesUntilClick() == 1) {
        POINT w;
        GetViewMouse(&w);
        DWORD now = GetTickCount();
        if (!first && ((w.x == last.x && w.y == last.y) || now - lastTime <= kStepMilliseconds))
            continue;
        first = false;
        lastTime = now;
        SetAppGlobalShort(kVarReadoutKind, kGuideReadout);
        DrawGuideLine(horizontal, line);
        line = horizontal ? w.y : w.x;
        DrawGuideLine(horizontal, line);
        last = w;
    }
    DrawGuideLine(horizontal, line);
    return line;
}

int16_t PlaceDraggedGuide(GuideRef ref, int16_t release)
{
    bool horizontal = GuideRefHorizontal(ref) != 0;
    int16_t number = horizontal ? GuideRefHorizontal(ref) : GuideRefVertical(ref);
    if (number < 1 || number > kGuideSlots)
        return 0;
    GuideUndoRecord record = GetGuideUndoRecord();
    Fixed before = record.position;
    RECT area;
    GetDrawingAreaRect(&area);
    bool placed = horizontal ? area.top < release && release < area.bottom
                             : area.left < release && release < area.right;
    Fixed now = 0;
    if (placed)
        now = horizontal ? WindowToDocV(release) : WindowToDocH(release);
    // 0 marks an empty slot: a guide cannot lie there.
    if (placed && now == 0)
        now = 1;
    SetGuidePosition(horizontal, number, now);
    Fixed delta = now - before;

    if (before != 0 && placed && GetAppGlobalByte(kVarControlAtPress) != 0) {
        MoveObjectsOnGuide(before, horizontal, delta);
        ClearUndo();
        TheDocumentState().undoKind = kUndoGuideWithObjects;
        SetGuideUndoRecord(record);
        InvalidateDrawingArea();
        return 0;
    }
    if (NewGuideFlag() == 0)
        InvalidateGuideStrips(horizontal, WindowCoordinate(horizontal, before), release, placed);
    else
        InvalidateDrawingArea();
    EmptySelection();
    SetNewGuideFlag(0);
    return 0;
}

int16_t DragGuide(GuideRef ref)
{
    DocumentState& doc = TheDocumentState();
    // With the guides hidden there is nothing to drag and nothing changes.
    if (doc.guidesOn == 0)
        return 0;
    RaiseChangeCounter();
    bool horizontal = GuideRefHorizontal(ref) != 0;
    int16_t number = horizontal ? GuideRefHorizontal(ref) : GuideRefVertical(ref);
    if (number < 1 || number > kGuideSlots)
        return 0;
    if (GetAppGlobalShort(kVarSelectionState) != -1 && GetAppGlobalByte(kVarControlAtPress) != 0)
        EmptySelection();

    BeginUndo(kUndoGuide);
    Fixed start = GetGuidePosition(horizontal, number);
    GuideUndoRecord record{horizontal ? uint16_t{0} : static_cast<uint16_t>(number),
                           horizontal ? static_cast<uint16_t>(number) : uint16_t{0}, start};
    SetGuideUndoRecord(record);
    doc.undoKind = kUndoGuide;

    HCURSOR cursor = LoadCursor(GetModuleHandle(nullptr),
                                MAKEINTRESOURCE(horizontal ? kHorizontalGuideCursor : kVerticalGuideCursor));
    if (cursor != 0)
        SetCursorShape(cursor);
    PrepareFeedbackPort();
    SuspendCursorSpin();
    SetCapture(static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow)));
    int16_t release = TrackGuideLine(horizontal, WindowCoordinate(horizontal, start));
    ReleaseCapture();
    ResumeCursorSpin();

    PlaceDraggedGuide(ref, release);
    InitCursor();
    return 0;
}
