#include "render/zoom_refresh.h"

#include <initializer_list>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "document/guides_view.h"
#include "render/bit_cache.h"
#include "render/port_procs.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/document_window.h"
#include "win/user_dialog.h"
#include "win/user_paint.h"

namespace {

constexpr int32_t kVarHitTestStamp = 244;
constexpr int32_t kToolMsgViewChanged = 90;
constexpr int16_t kViewChangedGroup = 1;
constexpr uint32_t kViewChangedMask = 0x8000;

} // namespace

Fixed GetViewScale()
{
    Fixed h = kFixedOne, v = kFixedOne;
    if (PortProcTable* procs = LivePortProcs())
        procs->getScale(&h, &v);
    return h;
}

void SetViewScale(Fixed scale)
{
    PortProcTable* procs = LivePortProcs();
    if (!procs)
        return;
    Fixed h = kFixedOne, v = kFixedOne;
    procs->getScale(&h, &v);
    if (scale != h || scale != v) {
        DropViewBackingStore();
        SetAppGlobalShort(kVarHitTestStamp, -1);
    }
    procs->setScale(scale, scale);
}

void RefreshZoomDisplay()
{
    if (HWND window = GetActiveDocWindow())
        UpdateDocumentScrollBars(window);
    // The toolbox's zoom box and its torn-off slider follow here once the
    // toolbox exists.
}

void RefreshAfterZoom()
{
    HWND window = GetActiveDocWindow();
    if (window) {
        if (HWND view = GetActiveViewWindow())
            InvalidateRect(view, nullptr, TRUE);
        for (int id : {kVerticalRulerId, kHorizontalRulerId}) {
            if (HWND ruler = GetDlgItem(window, id))
                InvalidateRect(ruler, nullptr, FALSE);
        }
    }
    RefreshZoomDisplay();
    BroadcastToolMessage(kToolMsgViewChanged, kViewChangedGroup, kViewChangedMask, nullptr, 0);
}
