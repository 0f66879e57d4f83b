#include "document/drawing_area.h"

#include "document/guides_view.h"
#include "render/draw_port.h"
#include "shell/document/document_window.h"
#include "win/gdi.h"
#include "win/user_window.h"

void GetDrawingAreaRect(RECT* out)
{
    if (!out)
        return;
    *out = RECT{0, 0, 0, 0};
    const DrawPort* port = CurrentPort();
    if (port && port->deviceKind == 1) {
        if (port->dc) {
            out->right = static_cast<int16_t>(GetDeviceCaps(port->dc, HORZRES));
            out->bottom = static_cast<int16_t>(GetDeviceCaps(port->dc, VERTRES));
        }
        return;
    }
    // The view the document windows made active; without one, the view child
    // of the active document window (numbered variable 258), or that window.
    HWND view = GetActiveView();
    if (!view)
        view = GetActiveViewWindow();
    if (view)
        GetClientRect(view, out);
}
