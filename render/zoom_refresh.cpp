#include "render/zoom_refresh.h"

#include <algorithm>
#include <cmath>

#include "core/app_globals.h"
#include "core/extended.h"
#include "core/input_state.h"
#include "document/drawing_area.h"
#include "document/object_table.h"
#include "render/view_mapping.h"
#include "shell/app/interface_drawing.h"
#include "core/tool_messages.h"
#include "document/guides_view.h"
#include "render/bit_cache.h"
#include "render/port_procs.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/document_window.h"
#include "shell/palettes/zoom_palette.h"
#include "win/user_dialog.h"
#include "win/user_paint.h"

namespace {

constexpr int32_t kVarHitTestStamp = 244;
constexpr int32_t kToolMsgViewChanged = 90;
constexpr int16_t kViewChangedGroup = 1;
constexpr uint32_t kViewChangedMask = 0x8000;
constexpr int32_t kVarSelectionState = 43;
constexpr int16_t kSelectionObjects = 1;
constexpr int16_t kSelectionContainer = 1;
constexpr long double kLn2 = 0.693147181L;

// The drawing area in document coordinates through the current port.
void DrawingAreaInDocument(LongRect* out)
{
    RECT area{};
    GetDrawingAreaRect(&area);
    RectToLongRect(&area, out);
}

LongPt CentreOf(const LongRect& r)
{
    return LongPt{r.top + (r.bottom - r.top) / 2, r.left + (r.right - r.left) / 2};
}

} // namespace

int16_t IsCommandKeyDown()
{
    return CommandKeyDown() ? 1 : 0;
}

int16_t PathEditOptionQuery()
{
    return 0;
}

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
    UpdateZoomBoxDisplay();
}

void RefreshAfterZoom()
{
    InvalidateActiveView();
    RefreshZoomDisplay();
    BroadcastToolMessage(kToolMsgViewChanged, kViewChangedGroup, kViewChangedMask, nullptr, 0);
}

Fixed Log2OfScale(Fixed scale)
{
    if (scale <= 0)
        return 0;
    return X2Fix(std::log(Fix2X(scale)) / kLn2);
}

Fixed ScaleFromLog2(Fixed n)
{
    return X2Fix(std::exp(Fix2X(n) * kLn2));
}

int16_t ZoomInOut(int16_t in)
{
    Fixed current = GetViewScale();
    long double f = Fix2X(Log2OfScale(current));
    int k = static_cast<int>(std::trunc(f));
    int whole = static_cast<int>(std::floor(f));
    if (in) {
        if (whole >= k)
            k = std::min(k + 1, kZoomStepLimit);
    } else if (k >= whole && (whole != k || f == std::floor(f))) {
        k = std::max(k - 1, -kZoomStepLimit);
    }
    Fixed target = ScaleFromLog2(k * kFixedOne);
    if (target == current)
        return 0;
    SetViewScale(target);
    return 1;
}

void ZoomAboutCenter(Fixed scale)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr)
        return;
    // The centre is taken before the scale changes, so that what was in the
    // middle of the view stays there.
    LongRect interest{};
    if (GetAppGlobalShort(kVarSelectionState) == kSelectionObjects)
        GetObjectLongRect(&interest, kSelectionContainer);
    else
        DrawingAreaInDocument(&interest);
    // In paint mode the floating selection or the painting is the centre, and
    // the 100% view is shown; both come with the paint subsystem.
    LongPt centre = CentreOf(interest);
    SetViewScale(scale);
    procs->setScale(scale, scale);
    RECT area{};
    GetDrawingAreaRect(&area);
    Fixed halfWidth = WindowLengthToDocH(static_cast<int16_t>((area.right - area.left) / 2));
    Fixed halfHeight = WindowLengthToDocV(static_cast<int16_t>((area.bottom - area.top) / 2));
    LongPt origin{std::max<Fixed>(centre.v - halfHeight, 0), std::max<Fixed>(centre.h - halfWidth, 0)};
    procs->setOrigin(&origin);
    RefreshAfterZoom();
}

void HomeView(HWND view)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr)
        return;
    LongPt origin{0, 0};
    procs->setOrigin(&origin);
    SetViewScale(kFixedOne);
    if (view != 0)
        InvalidateRect(view, nullptr, TRUE);
    RefreshZoomDisplay();
    // In paint mode the 100% view is closed here (paint subsystem).
    BroadcastToolMessage(kToolMsgViewChanged, kViewChangedGroup, kViewChangedMask, nullptr, 0);
}
