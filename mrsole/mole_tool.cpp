// 'MOLE', the OLE-object tool. The library reaches the program only through
// the service entry each message brings.
#include "mrsole/mole_tool.h"

#include <cstring>

#include "core/tool_menus.h"
#include "core/tool_messages.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
#include "mrsole/ole_objects.h"
#include "mrsole/ole_status.h"
#include "mrsole/presentation.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "win/gdi.h"
#include "win/user.h"

namespace mrsole {

namespace {

constexpr int32_t kMsgFrame = 0;
constexpr int32_t kMsgDraw = 1;
constexpr int32_t kMsgActivate = 4;
constexpr int32_t kMsgMenuState = 18;

// Program variables the tool reads.
constexpr int32_t kVarPixelHitTest = 1;
constexpr int32_t kVarCurrentPort = 259;
constexpr int32_t kVarOpenDocuments = 28;
constexpr int32_t kVarSpecialRendering = 171;
constexpr int32_t kVarLivePortProcs = 260;
constexpr int32_t kVarOleDrawing = 312;

constexpr int16_t kVerbFrame = 1;

// Inside a special rendering the object's rectangle is framed so that it can
// be seen; otherwise the presentation itself is what shows.
void FrameObject(const ServiceCaller& services, intptr_t argument)
{
    // The tool reads only the id at the end of the record.
    const auto* draw = reinterpret_cast<const ToolObjectBlock*>(argument);
    if (draw == nullptr)
        return;
    if (services.GetAppGlobalShort(kVarSpecialRendering) == 0 && services.GetAppGlobalShort(kVarOleDrawing) == 0)
        return;
    auto* procs = reinterpret_cast<PortProcTable*>(services.GetAppGlobalLong(kVarLivePortProcs));
    if (procs == nullptr || procs->rect == nullptr)
        return;
    LongRect rect{};
    services.GetObjectLongRect(&rect, draw->object);
    procs->rect(kVerbFrame, &rect);
}

// The stored presentation (or the server's latest) into the object's draw
// bounds; a pixel hit test sees the whole bounds as ink.
void DrawObject(const ServiceCaller& services, intptr_t argument)
{
    const auto* draw = reinterpret_cast<const ToolObjectBlock*>(argument);
    const auto* port = reinterpret_cast<const DrawPort*>(services.GetAppGlobalLong(kVarCurrentPort));
    if (draw == nullptr || port == nullptr || port->dc == 0)
        return;
    HDC dc = port->dc;
    RECT bounds{};
    services.GetObjectDrawBounds(draw->object, &bounds);
    if (services.GetAppGlobalShort(kVarPixelHitTest) != 0) {
        FillRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    LPOLEOBJECT object = CurrentOleObject(draw->object);
    if (object == nullptr)
        return;
    UINT alignment = SetTextAlign(dc, 0);
    OLESTATUS status;
    const PresentationState& presentation = Presentation();
    if (presentation.metafileRendering != 0) {
        RECT window{0, 0, presentation.extents[2], presentation.extents[3]};
        status = OleDraw(object, dc, &bounds, &window, 0);
    } else {
        int saved = SaveDC(dc);
        status = OleDraw(object, dc, &bounds, nullptr, 0);
        RestoreDC(dc, saved);
    }
    SetTextAlign(dc, alignment);
    CheckOLEStatus(static_cast<int16_t>(status));
}

// Opens the object in its server, with a word when it cannot be.
void ActivateObject(const ServiceCaller& services, intptr_t argument)
{
    auto id = static_cast<int16_t>(argument & 0xFFFF);
    services.SpinBusyCursor();
    const OleObjectRecord* record = OleRecordOf(id);
    LPOLEOBJECT object = record != nullptr ? OleObjectOfKey(record->currentObject) : nullptr;
    if (object == nullptr)
        return;
    if (record->type == kOleStatic) {
        MessageBox(OleState().mainWindow, "Object is Static - Unable To Activate", "Mardel", MB_OK);
        return;
    }
    LongRect bounds{};
    services.GetObjectLongRect(&bounds, id);
    RECT rect{};
    services.LongRectToRect(&bounds, &rect);
    OLESTATUS status = OleActivate(object, OLEVERB_PRIMARY, TRUE, TRUE, 0, &rect);
    ReportActivation(id, object, status);
}

// The tool's menu items are usable while a document is open.
void UpdateMenuItem(const ServiceCaller& services, void* data, intptr_t argument)
{
    Handle table = static_cast<Handle>(reinterpret_cast<uintptr_t>(data));
    if (table == 0 || argument < 0)
        return;
    int32_t size = services.GetHandleSize(table);
    size_t offset = static_cast<size_t>(argument) * sizeof(MenuHookEntry);
    if (size < 0 || offset + sizeof(MenuHookEntry) > static_cast<size_t>(size))
        return;
    const auto* bytes = static_cast<const uint8_t*>(services.HLock(table));
    if (bytes == nullptr)
        return;
    MenuHookEntry entry;
    memcpy(&entry, bytes + offset, sizeof entry);
    if (services.GetAppGlobalShort(kVarOpenDocuments) < 1 || entry.item < 1)
        return;
    EnableMenuItem(static_cast<HMENU>(entry.menu), static_cast<UINT>(entry.item - 1), MF_BYPOSITION | MF_ENABLED);
}

} // namespace

void _toolmain(int32_t message, ToolParamBlock* block, int32_t* result)
{
    if (result == nullptr)
        return;
    *result = 0;
    if (block == nullptr || block->service == nullptr)
        return;
    ServiceCaller services(block->service);
    switch (message) {
    case kMsgFrame:
        FrameObject(services, block->argument);
        break;
    case kMsgDraw:
        DrawObject(services, block->argument);
        break;
    case kMsgActivate:
        ActivateObject(services, block->argument);
        break;
    case kToolMsgInit:
        ForgetClipboardExchange();
        block->instance = 0;
        break;
    case kMsgMenuState:
        UpdateMenuItem(services, block->data, block->argument);
        break;
    default:
        break;
    }
}

} // namespace mrsole
