/*
 * Draws the copied objects or text into a clipboard viewer's window. _PaintClipboard first swaps
 * in its own text drawing procedure and text mode, then points the drawing at the viewer's DC with
 * a scale of one and a clip of the area to paint. Text goes through a temporary style record;
 * objects are read from the native block into a temporary container, drawn and disposed of. Once
 * the viewer's block is locked there is no early return, so each path reaches the lines that put
 * the shared state back.
 */
#include "mrsole/owner_display.h"

#include <cstring>

#include "core/long_geometry.h"
#include "document/object_table.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/native_data.h"
#include "mrsole/ole_core.h"
#include "mrsole/presentation.h"
#include "mrsole/scrap.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace mrsole {

namespace {

constexpr int32_t kVarOpenDocuments = 28;
constexpr int32_t kVarTextDrawingMode = 227;
constexpr int32_t kVarLivePortProcs = 260;
constexpr int32_t kVarObjectDrawProcs = 287;
constexpr int16_t kBitmapTextMode = 2;
constexpr int16_t kClipSet = 0x10;
constexpr int16_t kScreenDevice = 2;
constexpr UINT kObjectsOnClipboard = 9008;
constexpr UINT kPaintFailed = 9009;

void DrawMessage(HDC dc, UINT stringId)
{
    char text[128];
    LibraryString(stringId, text, sizeof text);
    TextOut(dc, 1, 1, text, static_cast<int>(std::strlen(text)));
}

// The copied text with its styles in a record of its own, drawn and dropped.
void DrawClipboardText(const ServiceCaller& services, const RECT& area)
{
    if (IsRectEmpty(&area))
        return;
    RECT none{};
    Handle record = services.TEStyleNew(&area, &none);
    if (record == 0)
        return;
    ScrapState& scrap = Scrap();
    // Without copied text the record stays empty and is still disposed of below.
    if (scrap.lastText != 0) {
        const auto* chars = static_cast<const char*>(services.HLock(scrap.lastText));
        services.TEStyleInsert(chars, services.GetHandleSize(scrap.lastText), scrap.lastStyle, &record,
                               scrap.lastExtendedStyle);
        RECT update = area;
        services.TEUpdate(&update, record);
    }
    services.TEDispose(record);
}

} // namespace

// The caller owns the container answered and must pass it to DisposeClipboardGroup.
int16_t ReadClipboardGroup(const ServiceCaller& services, Handle native)
{
    int16_t container = services.NewObjectId();
    if (container < 2)
        return 0;
    // _PutNative runs only after the record is set up; when either fails, children already read go
    // along with the container.
    if (services.InitObjectRecord(kKindContainer, container) != 0 ||
        _PutNative(static_cast<int32_t>(native), 1, container) == 0) {
        DisposeClipboardGroup(services, container);
        return 0;
    }
    return container;
}

void DisposeClipboardGroup(const ServiceCaller& services, int16_t container)
{
    // Index -1 asks for the number of children. Walking from the last down keeps the remaining
    // indices valid should a disposal shorten the list: 2, 1, 0 for three children.
    for (int16_t i = services.GetChildObject(container, -1) - 1; i >= 0; --i)
        services.DisposeObject(services.GetChildObject(container, i));
    services.DisposeObject(container);
}

// Objects keep their own coordinates and the origin moves instead. With draw bounds starting at
// 100, 40, a child at 120, 50 appears 20 to the right and 10 down. The old origin is put back at
// the end.
void DrawClipboardGroup(const ServiceCaller& services, PortProcTable* procs, int16_t container)
{
    if (procs == nullptr)
        return;
    int16_t count = services.GetChildObject(container, -1);
    RECT all{};
    ChildrenDrawBounds(&all, container);
    LongPt origin{};
    procs->getOrigin(&origin);
    LongPt corner{};
    services.PointToLongPt(all.left, all.top, &corner);
    procs->setOrigin(&corner);
    for (int16_t i = 0; i < count; ++i)
        services.DrawObject(services.GetChildObject(container, i));
    procs->setOrigin(&origin);
}

void _PaintClipboard(HANDLE paintStruct)
{
    ServiceCaller services = OleServices();
    // A block smaller than a PAINTSTRUCT would be read past its end by the copy below.
    if (services.Entry() == nullptr || paintStruct == 0 || GlobalSize(paintStruct) < sizeof(PAINTSTRUCT))
        return;
    const auto* locked = static_cast<const PAINTSTRUCT*>(GlobalLock(paintStruct));
    if (locked == nullptr)
        return;
    // The copy is still needed after the unlock, when the failure message is drawn on its DC.
    PAINTSTRUCT paint = *locked;
    auto* procs = reinterpret_cast<PortProcTable*>(services.GetAppGlobalLong(kVarLivePortProcs));
    auto* drawTable = reinterpret_cast<ObjectDrawTable*>(services.GetAppGlobalLong(kVarObjectDrawProcs));
    ObjectDrawProc savedText = drawTable != nullptr ? ObjectDrawSlot(drawTable, kDrawSlotText) : nullptr;
    if (drawTable != nullptr)
        ObjectDrawSlot(drawTable, kDrawSlotText) = myTextObjBitmap;
    int16_t savedMode = services.GetAppGlobalShort(kVarTextDrawingMode);
    services.SetAppGlobalShort(kVarTextDrawingMode, kBitmapTextMode);
    ClipboardExchange& exchange = Exchange();
    // Stays 1 through the format test, the reading and the drawing, until the viewer's block is
    // unlocked.
    Scrap().clipboardHeld = 1;
    Fixed scaleH = kFixedOne;
    Fixed scaleV = kFixedOne;
    if (procs != nullptr)
        procs->getScale(&scaleH, &scaleV);

    bool text = IsClipboardFormatAvailable(CF_TEXT) != 0;
    bool failed = false;
    // Text wins when both text and a native block are there. With neither, with no open document
    // or with no port procedures, a message stands in for the drawing.
    if (procs == nullptr || services.GetAppGlobalShort(kVarOpenDocuments) == 0 || (!text && exchange.native == 0)) {
        DrawMessage(paint.hdc, kObjectsOnClipboard);
    } else {
        int16_t container = 0;
        if (!text) {
            container = ReadClipboardGroup(services, exchange.native);
            failed = container == 0;
        }
        if (!failed) {
            services.SetDrawingDC(paint.hdc, 1, 1);
            // Fetched again because SetDrawingDC may have put another table in the global.
            procs = reinterpret_cast<PortProcTable*>(services.GetAppGlobalLong(kVarLivePortProcs));
            procs->setScale(kFixedOne, kFixedOne);
            LongRect area{};
            services.RectToLongRect(&paint.rcPaint, &area);
            HRGN savedClip = procs->saveClip();
            procs->rect(kClipSet, &area);
            procs->applyClip();
            procs->setDeviceKind(kScreenDevice);
            if (text)
                DrawClipboardText(services, paint.rcPaint);
            else
                DrawClipboardGroup(services, procs, container);
            // Clip and scale go back while the viewer's DC is still the drawing target, before
            // FinishDrawing ends that.
            procs->setClipRgn(savedClip);
            procs->applyClip();
            procs->setScale(scaleH, scaleV);
            services.FinishDrawing(1);
        }
        // The container is 0 for text and for a refused block, so there is nothing to dispose of
        // then.
        if (container != 0)
            DisposeClipboardGroup(services, container);
    }
    if (drawTable != nullptr)
        ObjectDrawSlot(drawTable, kDrawSlotText) = savedText;
    services.SetAppGlobalShort(kVarTextDrawingMode, savedMode);
    GlobalUnlock(paintStruct);
    Scrap().clipboardHeld = 0;
    // Drawn last, with the text procedure and mode already restored.
    if (failed)
        DrawMessage(paint.hdc, kPaintFailed);
}

} // namespace mrsole
