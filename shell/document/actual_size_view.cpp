#include "shell/document/actual_size_view.h"

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "paint/paint_drawing.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/port_procs.h"
#include "render/zoom_refresh.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/document_window.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_protocol.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarFrameWindow = 257;
constexpr uint16_t kWindowFlags = 0x13;  // shown, resizable, with a caption
constexpr int16_t kMinSide = 40;
constexpr int16_t kMaxSide = 10000;
constexpr int16_t kEdge = 10;            // the working point stays this far inside
constexpr UINT kTitleString = 127;
constexpr UINT kMenuTextString = 136;
constexpr UINT kBeforeCommand = 7685;
constexpr int32_t kPaletteId = 1;
constexpr char kClassName[] = "OneToOneClass";

HWND gContent = 0;
RECT gVisible{0, 0, 120, 120};
char gTitle[32];

HMENU FrameMenu()
{
    HWND frame = static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow));
    return frame ? GetMenu(frame) : 0;
}

void AddMenuItem()
{
    HMENU menu = FrameMenu();
    if (!menu || GetMenuState(menu, kActualSizeViewCommand, MF_BYCOMMAND) != static_cast<UINT>(-1))
        return;
    char text[32];
    LoadProgramString(kMenuTextString, text, sizeof text);
    InsertMenu(menu, kBeforeCommand, MF_BYCOMMAND | MF_STRING, kActualSizeViewCommand, text);
}

void RemoveMenuItem()
{
    if (HMENU menu = FrameMenu())
        DeleteMenu(menu, kActualSizeViewCommand, MF_BYCOMMAND);
}

POINT MapSize()
{
    COffscrnPixMap* map = EditedPaintMap();
    return map ? map->GetPixelCount() : POINT{0, 0};
}

// Keeps `at` at least kEdge pixels inside the visible rectangle, which stays
// on the map.
void ScrollToKeep(POINT at)
{
    int16_t width = static_cast<int16_t>(gVisible.right - gVisible.left);
    int16_t height = static_cast<int16_t>(gVisible.bottom - gVisible.top);
    int dx = 0, dy = 0;
    if (at.x < gVisible.left + kEdge)
        dx = at.x - (gVisible.left + kEdge);
    else if (at.x > gVisible.right - kEdge)
        dx = at.x - (gVisible.right - kEdge);
    if (at.y < gVisible.top + kEdge)
        dy = at.y - (gVisible.top + kEdge);
    else if (at.y > gVisible.bottom - kEdge)
        dy = at.y - (gVisible.bottom - kEdge);
    int left = gVisible.left + dx;
    int top = gVisible.top + dy;
    POINT size = MapSize();
    if (left + width > size.x)
        left = size.x - width;
    if (top + height > size.y)
        top = size.y - height;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    gVisible = RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + width),
                    static_cast<int16_t>(top + height)};
}

void LimitSize(int16_t* size)
{
    if (!size)
        return;
    POINT map = MapSize();
    for (int i = 0; i < 2; ++i) {
        int16_t most = static_cast<int16_t>(i == 0 ? map.x : map.y);
        if (most > 0 && size[i] > most)
            size[i] = most;
        if (size[i] < kMinSide)
            size[i] = kMinSide;
    }
}

} // namespace

void ShowActualSizeView(int16_t addMenuItem)
{
    PortProcTable* procs = LivePortProcs();
    Fixed h = kFixedOne, v = kFixedOne;
    if (procs)
        procs->getScale(&h, &v);
    if (h == kFixedOne && v == kFixedOne) {
        HideActualSizeView(0);
    } else if (!gContent) {
        LoadProgramString(kTitleString, gTitle, sizeof gTitle);
        FloatWindowRecord record{};
        record.flags = kWindowFlags;
        record.x = gVisible.left;
        record.y = gVisible.top;
        record.width = static_cast<int16_t>(gVisible.right - gVisible.left);
        record.height = static_cast<int16_t>(gVisible.bottom - gVisible.top);
        record.minWidth = kMinSide;
        record.minHeight = kMinSide;
        record.maxWidth = kMaxSide;
        record.maxHeight = kMaxSide;
        record.title = gTitle;
        record.contentClass = kClassName;
        record.contentParam = nullptr;
        record.paletteId = kPaletteId;
        HWND floating = CreateFloatWindow(&record);
        if (floating) {
            gVisible = RECT{0, 0, static_cast<int16_t>(gVisible.right - gVisible.left),
                            static_cast<int16_t>(gVisible.bottom - gVisible.top)};
            gContent = FloatContentWindow(floating);
        }
    }
    if (addMenuItem)
        AddMenuItem();
}

void HideActualSizeView(int16_t removeMenuItem)
{
    if (gContent) {
        HWND floating = GetParent(gContent);
        DestroyWindow(floating ? floating : gContent);
        gContent = 0;
    }
    if (removeMenuItem)
        RemoveMenuItem();
}

void UpdateActualSizeView(const POINT* pixel)
{
    COffscrnPixMap* map = EditedPaintMap();
    if (!gContent || !map)
        return;
    if (pixel)
        ScrollToKeep(*pixel);
    HDC dc = GetDC(gContent);
    if (!dc)
        return;
    CachePaintScale(map);
    const PaintScale& scale = CachedPaintScale();
    SetDrawingDC(dc, 1, 1);
    if (PortProcTable* procs = LivePortProcs()) {
        LongPt origin{scale.top + gVisible.top * scale.stepV, scale.left + gVisible.left * scale.stepH};
        procs->setOrigin(&origin);
        // One map pixel to one screen pixel.
        if (scale.stepH > 0 && scale.stepV > 0)
            procs->setScale(FixDiv(kFixedOne, scale.stepH), FixDiv(kFixedOne, scale.stepV));
        DrawEditedPaintMap();
    }
    FinishDrawing(1);
    ReleaseDC(gContent, dc);
}

HWND ActualSizeViewWindow()
{
    return gContent;
}

RECT ActualSizeViewRect()
{
    return gVisible;
}

LRESULT ONETOONEPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        if (HWND floating = GetParent(hwnd))
            GetWindowRect(floating, &gVisible);
        if (hwnd == gContent)
            gContent = 0;
        return DefFloatChildProc(hwnd, message, wParam, lParam);
    case WM_SIZE:
        gVisible = RECT{0, 0, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        UpdateActualSizeView(nullptr);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        HideActualSizeView(0);
        HomeView(GetActiveView());
        return 0;
    case kPaletteSnapSize:
        LimitSize(reinterpret_cast<int16_t*>(lParam));
        return 0;
    default:
        return DefFloatChildProc(hwnd, message, wParam, lParam);
    }
}

ATOM RegisterActualSizeViewClass(HINSTANCE instance)
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ONETOONEPROC;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc);
}
