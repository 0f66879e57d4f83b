// The active view's window, drawing area and pointer for guides and snapping.
#include "document/guides_view.h"

#include "core/app_globals.h"
#include "render/draw_port.h"
#include "win/gdi.h"
#include "win/user_message.h"
#include "win/user_dialog.h"
#include "win/user_input.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kVarDocumentWindow = 258;
constexpr int kViewChildId = 1;
constexpr int16_t kPrinterDevice = 1;

HWND ActiveDocumentWindow()
{
    return static_cast<HWND>(GetAppGlobalShort(kVarDocumentWindow));
}

} // namespace

HWND GetActiveViewWindow()
{
    HWND document = ActiveDocumentWindow();
    if (document == 0 || !IsWindow(document))
        return 0;
    HWND view = GetDlgItem(document, kViewChildId);
    return view != 0 ? view : document;
}

void GetDrawingAreaRect(RECT* out)
{
    if (out == nullptr)
        return;
    *out = RECT{0, 0, 0, 0};
    DrawPort* port = CurrentPort();
    if (port != nullptr && LoadPortField<int16_t>(&port->deviceKind) == kPrinterDevice) {
        HDC dc = LoadPortField<HDC>(&port->dc);
        if (dc != 0) {
            out->right = static_cast<int16_t>(GetDeviceCaps(dc, HORZRES));
            out->bottom = static_cast<int16_t>(GetDeviceCaps(dc, VERTRES));
        }
        return;
    }
    HWND view = GetActiveViewWindow();
    if (view != 0)
        GetClientRect(view, out);
}

void GetViewMouse(POINT* out)
{
    if (out == nullptr)
        return;
    *out = POINT{0, 0};
    HWND view = GetActiveViewWindow();
    if (view == 0)
        return;
    GetCursorPos(out);
    ScreenToClient(view, out);
}

void InvalidateDrawingArea()
{
    HWND view = GetActiveViewWindow();
    if (view == 0)
        return;
    RECT area;
    GetDrawingAreaRect(&area);
    InvalidateRect(view, &area, TRUE);
}
