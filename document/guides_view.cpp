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
