#include "shell/frame/clipboard_viewer.h"

#include <cmath>
#include <cstring>

#include "paint/screen_palette.h"
#include "shell/app/interface_drawing.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_protocol.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/gdi_metafile.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace {

constexpr UINT kTitleString = 123;
constexpr UINT kEmptyString = 168;
constexpr UINT kCannotDisplayString = 169;  // the standard names follow it
constexpr UINT kOwnerDisplayString = 182;   // the display formats follow it
constexpr int kNameLength = 50;
constexpr UINT kFormatCommand = 0x8000;
constexpr int kInset = 2;

struct ViewerState {
    HWND window = 0;
    HWND next = 0;
    UINT format = 0;
    RECT place{100, 100, 200, 100};  // left, top, width, height
};

ViewerState gViewer;

bool OwnerDisplayAvailable()
{
    return GetClipboardOwner() != 0 && IsClipboardFormatAvailable(CF_OWNERDISPLAY);
}

// A shareable block with `size` bytes of `bytes`, sent to the clipboard
// owner with `message`, then freed. False when no block could be made.
bool SendBlockToOwner(HWND viewer, UINT message, const void* bytes, DWORD size)
{
    HWND owner = GetClipboardOwner();
    if (owner == 0)
        return false;
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, size);
    void* into = block != 0 ? GlobalLock(block) : nullptr;
    if (into == nullptr) {
        if (block != 0)
            GlobalFree(block);
        return false;
    }
    std::memcpy(into, bytes, size);
    GlobalUnlock(block);
    SendMessage(owner, message, viewer, MAKELPARAM(block, 0));
    GlobalFree(block);
    return true;
}

void SendClipboardViewSize(HWND viewer, int width, int height)
{
    if (!OwnerDisplayAvailable())
        return;
    RECT size{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    SendBlockToOwner(viewer, WM_SIZECLIPBOARD, &size, sizeof size);
}

bool AskOwnerToPaintClipboard(HWND viewer, const PAINTSTRUCT* paint)
{
    return SendBlockToOwner(viewer, WM_PAINTCLIPBOARD, paint, sizeof *paint);
}

// The caption menu's name of a format; false for a format without one.
bool FormatName(UINT format, char* out, int size)
{
    out[0] = '\0';
    if (format >= CF_TEXT && format <= CF_WAVE) {
        LoadProgramString(kCannotDisplayString + format, out, size);
    } else if (format == CF_OWNERDISPLAY) {
        if (HWND owner = GetClipboardOwner())
            SendMessage(owner, WM_ASKCBFORMATNAME, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out));
        if (out[0] == '\0')
            LoadProgramString(kOwnerDisplayString, out, size);
    } else if (format >= CF_DSPTEXT && format <= CF_DSPMETAFILEPICT) {
        LoadProgramString(kOwnerDisplayString + (format & 0x0F), out, size);
    } else {
        GetClipboardFormatName(format, out, size);
    }
    return out[0] != '\0';
}

void DrawClipboardText(HDC dc, const char* text, DWORD size, RECT area, bool oem)
{
    HGDIOBJ font = oem ? GetStockObject(OEM_FIXED_FONT) : static_cast<HGDIOBJ>(GetPaletteFont());
    HGDIOBJ previous = SelectObject(dc, font);
    // Text from another program may lack its zero: only the block is read.
    int length = static_cast<int>(strnlen(text, size));
    DrawText(dc, text, length, &area, DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX);
    SelectObject(dc, previous);
}

int Round(double value)
{
    return static_cast<int>(value + 0.5);
}

bool DrawClipboardPicture(HDC dc, HANDLE data, RECT area)
{
    if (GlobalSize(data) < sizeof(METAFILEPICT))
        return false;
    const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(data));
    if (picture == nullptr)
        return false;
    int saved = SaveDC(dc);
    SetViewportOrg(dc, kInset, kInset);
    SetMapMode(dc, picture->mm);
    if (picture->mm == MM_ISOTROPIC || picture->mm == MM_ANISOTROPIC) {
        int width = area.right - area.left;
        int height = area.bottom - area.top;
        double dpiX = GetDeviceCaps(dc, LOGPIXELSX);
        double dpiY = GetDeviceCaps(dc, LOGPIXELSY);
        int xExt = picture->xExt;
        int yExt = std::abs(picture->yExt);
        if (xExt == 0 || yExt == 0) {
            SetViewportExt(dc, width, height);
        } else if (xExt < 0) {
            // Only a shape is suggested: as large as fits, in proportion.
            double r = std::min(height / dpiY / yExt, width / dpiX / -xExt);
            SetViewportExt(dc, Round(dpiX * -xExt * r), Round(dpiY * yExt * r));
        } else {
            SetViewportExt(dc, Round(dpiX * xExt / 2540.0), Round(dpiY * yExt / 2540.0));
        }
    }
    PlayMetaFile(dc, picture->hMF);
    RestoreDC(dc, saved);
    GlobalUnlock(data);
    return true;
}

bool DrawClipboardDIB(HDC dc, HANDLE data, RECT area)
{
    DWORD size = GlobalSize(data);
    if (size < sizeof(BITMAPINFOHEADER))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(data));
    if (bytes == nullptr)
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    uint32_t bits = static_cast<uint32_t>(header.biPlanes) * header.biBitCount;
    uint32_t colours = header.biClrUsed & 0xFFFF;
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    uint64_t row = ((static_cast<uint64_t>(header.biWidth > 0 ? header.biWidth : 0) * bits + 31) / 32) * 4;
    uint64_t needed = sizeof header + colours * 4ull + row * static_cast<uint64_t>(header.biHeight > 0 ? header.biHeight : 0);
    bool drawn = false;
    // A DIB from outside is drawn only when its rows lie inside the block.
    if (header.biSize == sizeof header && header.biWidth > 0 && header.biHeight > 0 && bits > 0 &&
        colours <= 256 && needed <= size && header.biCompression == 0) {
        RECT image{0, 0, static_cast<int16_t>(std::min<LONG>(header.biWidth, 32767)),
                   static_cast<int16_t>(std::min<LONG>(header.biHeight, 32767))};
        RECT shown{};
        if (IntersectRect(&shown, &image, &area)) {
            int w = shown.right - shown.left;
            int h = shown.bottom - shown.top;
            StretchDIBits(dc, shown.left, shown.top, w, h, shown.left, header.biHeight - shown.bottom, w, h,
                          bytes + sizeof header + colours * 4, reinterpret_cast<const BITMAPINFO*>(bytes),
                          DIB_RGB_COLORS, SRCCOPY);
        }
        drawn = true;
    }
    GlobalUnlock(data);
    return drawn;
}

void PaintClipboardView(HWND window, PAINTSTRUCT* paint)
{
    HDC dc = paint->hdc;
    if (!IsDisplayableFormat(gViewer.format))
        gViewer.format = FirstDisplayableFormat(window);
    RECT area;
    GetClientRect(window, &area);
    InflateRect(&area, -kInset, -kInset);
    char text[80];
    if (CountClipboardFormats() == 0) {
        LoadProgramString(kEmptyString, text, sizeof text);
        DrawText(dc, text, -1, &area, DT_WORDBREAK | DT_NOPREFIX);
        return;
    }
    bool shown = false;
    if (OpenClipboard(window)) {
        HANDLE data = GetClipboardData(gViewer.format);
        if (data != 0) {
            switch (gViewer.format) {
            case CF_TEXT:
            case CF_OEMTEXT:
            case CF_DSPTEXT:
                if (const auto* chars = static_cast<const char*>(GlobalLock(data))) {
                    DrawClipboardText(dc, chars, GlobalSize(data), area, gViewer.format == CF_OEMTEXT);
                    GlobalUnlock(data);
                    shown = true;
                }
                break;
            case CF_BITMAP:
            case CF_DSPBITMAP:
                DrawBitmapAt(dc, POINT{area.left, area.top}, static_cast<HBITMAP>(data));
                shown = true;
                break;
            case CF_METAFILEPICT:
            case CF_DSPMETAFILEPICT:
                shown = DrawClipboardPicture(dc, data, area);
                break;
            case CF_DIB:
                shown = DrawClipboardDIB(dc, data, area);
                break;
            default:
                break;
            }
        }
        CloseClipboard();
        if (gViewer.format == CF_OWNERDISPLAY)
            shown = AskOwnerToPaintClipboard(window, paint);
    }
    if (!shown) {
        LoadProgramString(kCannotDisplayString, text, sizeof text);
        DrawText(dc, text, -1, &area, DT_WORDBREAK | DT_NOPREFIX);
    }
}

void AddClipboardFormatItems(HWND window, HMENU menu)
{
    if (!IsDisplayableFormat(gViewer.format))
        gViewer.format = FirstDisplayableFormat(window);
    if (!OpenClipboard(window))
        return;
    bool first = true;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        char name[kNameLength + 1];
        if (!FormatName(format, name, sizeof name))
            continue;
        if (first)
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        first = false;
        UINT state = !IsDisplayableFormat(format) ? MF_GRAYED : (format == gViewer.format ? MF_CHECKED : 0);
        AppendMenu(menu, MF_STRING | state, kFormatCommand | format, name);
    }
    CloseClipboard();
}

LRESULT ChooseClipboardFormatItem(HWND window, LPARAM lParam)
{
    int position = LOWORD(lParam) + 1;
    if (position <= 3)
        return 0;
    UINT format = HIWORD(lParam) & 0x7FFF;
    if (!IsDisplayableFormat(format))
        return 0;
    LRESULT result = SendMessage(window, WM_DRAWCLIPBOARD, 0, 0);
    gViewer.format = format;
    return result;
}

void ResetScrollBars(HWND window)
{
    SetScrollPos(window, SB_VERT, 0, FALSE);
    SetScrollRange(window, SB_VERT, 0, 0, FALSE);
    SetScrollPos(window, SB_HORZ, 0, FALSE);
    SetScrollRange(window, SB_HORZ, 0, 0, FALSE);
}

} // namespace

int16_t IsDisplayableFormat(UINT format)
{
    switch (format) {
    case CF_TEXT:
    case CF_BITMAP:
    case CF_METAFILEPICT:
    case CF_OEMTEXT:
    case CF_DIB:
    case CF_OWNERDISPLAY:
    case CF_DSPTEXT:
    case CF_DSPBITMAP:
    case CF_DSPMETAFILEPICT:
        return 1;
    default:
        return 0;
    }
}

UINT FirstDisplayableFormat(HWND window)
{
    if (!OpenClipboard(window))
        return 0;
    UINT found = 0;
    for (UINT format = EnumClipboardFormats(0); format != 0 && found == 0; format = EnumClipboardFormats(format))
        if (IsDisplayableFormat(format))
            found = format;
    CloseClipboard();
    return found;
}

LRESULT CLIPBOARDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        gViewer.window = window;
        gViewer.next = SetClipboardViewer(window);
        LRESULT result = DefFloatChildProc(window, message, wParam, lParam);
        gViewer.format = FirstDisplayableFormat(window);
        return result;
    }
    case WM_DESTROY: {
        ChangeClipboardChain(window, gViewer.next);
        gViewer.window = 0;
        gViewer.next = 0;
        RECT rect;
        GetWindowRect(GetParent(window), &rect);
        gViewer.place = RECT{rect.left, rect.top, static_cast<int16_t>(rect.right - rect.left),
                             static_cast<int16_t>(rect.bottom - rect.top)};
        LRESULT result = DefFloatChildProc(window, message, wParam, lParam);
        SendClipboardViewSize(window, 0, 0);
        gViewer.format = 0;
        return result;
    }
    case WM_SIZE: {
        LRESULT result = DefFloatChildProc(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        SendClipboardViewSize(window, LOWORD(lParam), HIWORD(lParam));
        return result;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        RealizeAppPalette(paint.hdc);
        PaintClipboardView(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (OwnerDisplayAvailable()) {
            UINT forward = message == WM_HSCROLL ? WM_HSCROLLCLIPBOARD : WM_VSCROLLCLIPBOARD;
            SendMessage(GetClipboardOwner(), forward, window, MAKELPARAM(wParam, LOWORD(lParam)));
        }
        return 0;
    case WM_DRAWCLIPBOARD: {
        if (gViewer.next != 0)
            SendMessage(gViewer.next, WM_DRAWCLIPBOARD, wParam, lParam);
        ResetScrollBars(window);
        RECT client;
        GetClientRect(window, &client);
        SendClipboardViewSize(window, client.right, client.bottom);
        gViewer.format = FirstDisplayableFormat(window);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case WM_CHANGECBCHAIN:
        if (static_cast<HWND>(wParam) == gViewer.next)
            gViewer.next = static_cast<HWND>(LOWORD(lParam));
        else if (gViewer.next != 0)
            SendMessage(gViewer.next, WM_CHANGECBCHAIN, wParam, lParam);
        return 0;
    case kPaletteCaptionMenu:
        AddClipboardFormatItems(window, static_cast<HMENU>(wParam));
        return 0;
    case kPaletteCaptionCommand:
        return ChooseClipboardFormatItem(window, lParam);
    default:
        return DefFloatChildProc(window, message, wParam, lParam);
    }
}

BOOL RegisterClipboardViewerClass(HINSTANCE instance)
{
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = CLIPBOARDPROC;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ClipboardClass";
    return RegisterClass(&wc) != 0;
}

HWND OpenClipboardViewer(const RECT* place)
{
    if (place == nullptr)
        return 0;
    FloatWindowRecord record{};
    record.flags = kFloatShown | kFloatResizable | kFloatHasCaption;
    record.x = place->left;
    record.y = place->top;
    record.width = static_cast<int16_t>(place->right - place->left);
    record.height = static_cast<int16_t>(place->bottom - place->top);
    record.minWidth = 60;
    record.minHeight = 40;
    record.maxWidth = 32000;
    record.maxHeight = 32000;
    record.title = MAKEINTRESOURCE(kTitleString);
    record.contentClass = "ClipboardClass";
    record.contentParam = nullptr;
    record.paletteId = kPaletteIdClipboardViewer;
    return CreateFloatWindow(&record);
}

void ToggleClipboardViewer()
{
    if (gViewer.window != 0) {
        DestroyWindow(GetParent(gViewer.window));
        return;
    }
    RECT place{gViewer.place.left, gViewer.place.top,
               static_cast<int16_t>(gViewer.place.left + gViewer.place.right),
               static_cast<int16_t>(gViewer.place.top + gViewer.place.bottom)};
    OpenClipboardViewer(&place);
}

HWND ClipboardViewerWindow()
{
    return gViewer.window;
}

RECT ClipboardViewerPlace()
{
    return gViewer.place;
}

UINT ClipboardViewerFormat()
{
    return gViewer.format;
}
