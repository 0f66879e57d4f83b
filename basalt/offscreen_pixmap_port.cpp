// COffscrnPixMap: the map's own device context and drawing port, the offscreen
// and bit-modification brackets, conversions between the outer view and the
// map's pixels, and drawing a map into the current port.
//
// A DIB map's device context is the platform's "DIB" device laid over the
// map's packed image, so the ordinary port procedures write the pixels in
// place at every depth; a device map's is a memory DC holding its bitmap.
#include "basalt/offscreen_pixmap.h"

#include <algorithm>
#include <cstring>

#include "basalt/basalt.h"
#include "core/app_globals.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "win/gdi.h"
#include "win/gdi_palette.h"
#include "win/gdi_transfer.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr size_t kRecordDrawMode = 13;
constexpr int32_t kActiveDocumentWindow = 258;
constexpr int32_t kCurrentPort = 259;
constexpr int32_t kPortProcTable = 260;
constexpr int32_t kDrawHookTable = 261;
constexpr int32_t kMaskedDrawingDC = 315;
constexpr int32_t kProgramPalette = 307;
constexpr int16_t kMemFull = -108;

constexpr DWORD kSourceModeRops[8] = {
    0x00CC0020, 0x008800C6, 0x00990066, 0x00BB0226, 0x00330008, 0x00220326, 0x00660046, 0x00EE0086,
};
constexpr DWORD kMergePaint = 0x00BB0226;

DrawPort* CurrentDrawPort()
{
    void* port = nullptr;
    BasaltServices().AccessAppGlobal(kCurrentPort, &port, kAppGlobalGet);
    return static_cast<DrawPort*>(port);
}

void SetCurrentDrawPort(DrawPort* port)
{
    void* value = port;
    BasaltServices().AccessAppGlobal(kCurrentPort, &value, kAppGlobalSet);
}

// Makes `own` the current port for one call and puts the previous one back.
class PortScope {
public:
    explicit PortScope(DrawPort* own) : previous_(CurrentDrawPort())
    {
        if (own != previous_)
            SetCurrentDrawPort(own);
        changed_ = own != previous_;
    }
    ~PortScope()
    {
        if (changed_)
            SetCurrentDrawPort(previous_);
    }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    DrawPort* previous_;
    bool changed_ = false;
};

// Hooks 11 and 12 of the live drawing-hook table: a drawing session on the
// current port (its font cache, its GDI objects). Without a table the port's
// nesting count alone is kept.
DrawHookTable* LiveHooks()
{
    DrawHookTable* hooks = nullptr;
    BasaltServices().AccessAppGlobal(kDrawHookTable, &hooks, kAppGlobalGet);
    return hooks;
}

void BeginSession(DrawPort* port)
{
    DrawHookTable* hooks = LiveHooks();
    if (hooks == nullptr || hooks->beginSession == nullptr) {
        ++port->sessionDepth;
        return;
    }
    PortScope scope(port);
    hooks->beginSession();
}

void EndSession(DrawPort* port)
{
    DrawHookTable* hooks = LiveHooks();
    if (hooks == nullptr || hooks->endSession == nullptr) {
        if (port->sessionDepth > 0)
            --port->sessionDepth;
        return;
    }
    PortScope scope(port);
    hooks->endSession();
}

// The 32-bit references handed out in the ports' ownerPixMap: the slot of the
// map in this table, plus one. Zero is none.
constexpr int kMaxPortOwners = 256;
COffscrnPixMap* gPortOwners[kMaxPortOwners] = {};

uint32_t OwnerReference(COffscrnPixMap* map)
{
    for (int i = 0; i < kMaxPortOwners; ++i)
        if (gPortOwners[i] == map)
            return static_cast<uint32_t>(i + 1);
    for (int i = 0; i < kMaxPortOwners; ++i)
        if (gPortOwners[i] == nullptr) {
            gPortOwners[i] = map;
            return static_cast<uint32_t>(i + 1);
        }
    return 0;
}

void ReleaseOwnerReference(COffscrnPixMap* map)
{
    for (COffscrnPixMap*& owner : gPortOwners)
        if (owner == map)
            owner = nullptr;
}

Fixed Ratio(int32_t pixels, Fixed span)
{
    if (span == 0)
        return 0;
    return BasaltServices().FixDiv(pixels << 16, span);
}

// The source mode a DIB draw passes on: below 256 only the low three bits.
int32_t SourceMode(int32_t mode, int32_t copyMode)
{
    if (mode == -1)
        mode = copyMode;
    if ((mode & 0xFFFF) < 256)
        return mode & 7;
    return mode;
}

} // namespace

COffscrnPixMap* PixMapOfPortOwner(uint32_t reference)
{
    if (reference == 0 || reference > kMaxPortOwners)
        return nullptr;
    return gPortOwners[reference - 1];
}

DrawPort* COffscrnPixMap::OwnPort()
{
    if (offscreenState == 1)
        return CurrentDrawPort();
    return static_cast<DrawPort*>(port);
}

DrawPort* COffscrnPixMap::OuterPort()
{
    if (offscreenState == 1)
        return static_cast<DrawPort*>(port);
    return CurrentDrawPort();
}

void COffscrnPixMap::SetPortView()
{
    DrawPort* own = OwnPort();
    if (own == nullptr)
        return;
    POINT size = GetPixelCount();
    Fixed scaleH = Ratio(size.x, bounds.right - bounds.left);
    Fixed scaleV = Ratio(size.y, bounds.bottom - bounds.top);
    StorePortField(&own->origin, LongPt{bounds.top, bounds.left});
    own->viewScaleH = scaleH;
    own->viewScaleV = scaleV;
    own->baseFactorH = scaleH != 0 ? BasaltServices().FixDiv(0x10000, scaleH) : 0;
    own->baseFactorV = scaleV != 0 ? BasaltServices().FixDiv(0x10000, scaleV) : 0;
}

// A 24-bit DIB map draws through a 1-bit mask of its size and a private copy
// of the live port procedures whose drawing slots colour the marked pixels.
// Without the table the mask goes too, and the map's DC draws into its own
// image.
void COffscrnPixMap::MakeMask()
{
    if (maskMap != nullptr || bitmap != 0 || GetPixelDepth() != 24)
        return;
    COffscrnPixMap* mask = MakeOffscrnPixMap();
    if (mask == nullptr)
        return;
    POINT size = GetPixelCount();
    if (mask->IOffPixMap(&bounds, 1, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y), nullptr,
                         ColorTableRequest(1, 0)) != 0) {
        mask->Dispose();
        return;
    }
    mask->ClearImage();
    const ServiceCaller& services = BasaltServices();
    void* table = services.NewPtr(sizeof(PortProcTable));
    if (table == nullptr) {
        mask->Dispose();
        return;
    }
    PortProcTable* live = nullptr;
    services.AccessAppGlobal(kPortProcTable, &live, kAppGlobalGet);
    if (live != nullptr)
        std::memcpy(table, live, sizeof(PortProcTable));
    else
        std::memset(table, 0, sizeof(PortProcTable));
    services.InstallMaskedDrawProcs(static_cast<PortProcTable*>(table));
    maskMap = mask;
    maskProcs = table;
}

int16_t COffscrnPixMap::MakeOffDC()
{
    const ServiceCaller& services = BasaltServices();
    MakeMask();
    if (port == nullptr) {
        DrawPort* made = static_cast<DrawPort*>(services.NewPtr(kDrawPortSize));
        if (made == nullptr)
            return -1;
        services.OpenDrawPort(made, offDC);
        made->dcBorrowed = 1;
        made->portType = GetPixelDepth() == 1 ? 2 : 1;
        made->ownerPixMap = OwnerReference(this);
        port = made;
        SetPortView();
    }
    if (offDC != 0)
        return 0;
    DrawPort* own = static_cast<DrawPort*>(port);
    if (bitmap != 0) {
        own->portType = 1;
        HDC screen = GetDC(0);
        offDC = CreateCompatibleDC(screen);
        ReleaseDC(0, screen);
        if (offDC == 0)
            return -1;
        savedBitmap = static_cast<HBITMAP>(SelectObject(offDC, bitmap));
    } else {
        PixelImage image;
        if (!Image(&image))
            return -1;
        PixelImage mask;
        if (maskMap != nullptr && maskMap->Image(&mask))
            image = mask;
        offDC = CreateDC("DIB", nullptr, nullptr, &image.data->info);
        if (offDC == 0)
            return -1;
    }
    own->dc = offDC;
    // The DC is lent to the port for good; the session gives the port its
    // font cache, and DeleteOffDC ends it.
    BeginSession(own);
    return 0;
}

void COffscrnPixMap::FreePort(DrawPort* own)
{
    // Deletes the pen, brush and clip region the port made on its DC.
    BasaltServices().CloseDrawPort(own);
    BasaltServices().DisposePtr(own);
    port = nullptr;
    ReleaseOwnerReference(this);
}

int16_t COffscrnPixMap::DeleteOffDC()
{
    if (offscreenState == 1)
        return -1;
    DrawPort* own = static_cast<DrawPort*>(port);
    if (offDC == 0) {
        // A port whose DC could not be made goes too, so no reference to
        // this map outlives it, and so does a mask made for it.
        if (own != nullptr)
            FreePort(own);
        FreeMask();
        return 0;
    }
    if (own != nullptr) {
        if (own->sessionDepth != 1)
            return -1;
        EndSession(own);
        FreePort(own);
    }
    if (bitmap != 0)
        SelectObject(offDC, savedBitmap);
    savedBitmap = 0;
    BOOL deleted = DeleteDC(offDC);
    offDC = 0;
    FreeMask();
    return deleted ? 0 : -1;
}

void COffscrnPixMap::FreeMask()
{
    if (maskMap != nullptr) {
        maskMap->Dispose();
        maskMap = nullptr;
    }
    if (maskProcs != nullptr) {
        BasaltServices().DisposePtr(maskProcs);
        maskProcs = nullptr;
    }
}

int16_t COffscrnPixMap::BeginBitModify()
{
    if (offscreenState >= 2) {
        ++offscreenState;
        return 0;
    }
    if (offscreenState == 1) {
        EndOffscreen();
        offscreenState = 2;
    }
    return DeleteOffDC() != 0 ? -1 : 0;
}

int16_t COffscrnPixMap::EndBitModify()
{
    if (offscreenState > 2) {
        --offscreenState;
        return 0;
    }
    if (offscreenState == 2) {
        offscreenState = 0;
        return BeginOffscreen() != 0 ? -1 : 0;
    }
    return 0;
}

int16_t COffscrnPixMap::BeginOffscreen()
{
    if (offscreenState != 0)
        return -1;
    if ((offDC == 0 || port == nullptr) && MakeOffDC() != 0)
        return -1;
    const ServiceCaller& services = BasaltServices();
    DrawPort* own = static_cast<DrawPort*>(port);
    if (maskProcs != nullptr && services.GetAppGlobalShort(kMaskedDrawingDC) == 0) {
        void* live = nullptr;
        services.AccessAppGlobal(kPortProcTable, &live, kAppGlobalGet);
        std::memcpy(maskProcs, &live, sizeof live);
        void* masked = maskProcs;
        services.AccessAppGlobal(kPortProcTable, &masked, kAppGlobalSet);
    }
    // Patterns drawn into the map line up with the screen pixels it covers.
    POINT corner = {static_cast<int16_t>(services.FixRound(bounds.left)),
                    static_cast<int16_t>(services.FixRound(bounds.top))};
    HWND window = static_cast<HWND>(services.GetAppGlobalShort(kActiveDocumentWindow));
    if (window != 0)
        ClientToScreen(window, &corner);
    own->brushOriginX = static_cast<int16_t>((8 - corner.x % 8) & 7);
    own->brushOriginY = static_cast<int16_t>((8 - corner.y % 8) & 7);
    if (GetPixelDepth() == 1) {
        SetTextColor(offDC, RGB(255, 255, 255));
        SetBkColor(offDC, RGB(0, 0, 0));
        SetOneBitDrawingTable(true);
    }
    port = CurrentDrawPort();
    SetCurrentDrawPort(own);
    offscreenState = 1;
    return 0;
}

int16_t COffscrnPixMap::EndOffscreen()
{
    if (offscreenState != 1)
        return -1;
    DrawPort* current = CurrentDrawPort();
    if (current == nullptr || current->dc != offDC)
        return -1;
    const ServiceCaller& services = BasaltServices();
    if (maskProcs != nullptr && services.GetAppGlobalShort(kMaskedDrawingDC) == 0) {
        void* saved = nullptr;
        std::memcpy(&saved, maskProcs, sizeof saved);
        services.AccessAppGlobal(kPortProcTable, &saved, kAppGlobalSet);
    }
    SetOneBitDrawingTable(false);
    SetCurrentDrawPort(static_cast<DrawPort*>(port));
    port = current;
    offscreenState = 0;
    return 0;
}

// While a 1-bit map is drawn into, its DC is a monochrome device: white sets
// a bit and black clears it, which is what the port's 1-bit colours (ink kept
// as white in the DC) and pattern brushes expect. The DC matches colours
// against the image's own table, so the table reads black, white for the
// drawing and the map's white, black again afterwards.
void COffscrnPixMap::SetOneBitDrawingTable(bool drawing)
{
    PixelImage image;
    if (bitmap != 0 || !Image(&image) || image.depth != 1 || image.colorCount < 2)
        return;
    image.colors[0] = drawing ? kBlackQuad : kWhiteQuad;
    image.colors[1] = drawing ? kWhiteQuad : kBlackQuad;
}

int16_t COffscrnPixMap::PointFromPortSpace(Point* pt)
{
    if (pt == nullptr || ((offDC == 0 || port == nullptr) && MakeOffDC() != 0))
        return -1;
    const ServiceCaller& services = BasaltServices();
    LongPt spot = {};
    {
        PortScope outer(OuterPort());
        services.PointToLongPt(pt->x, pt->y, &spot);
    }
    PortScope own(OwnPort());
    uint32_t packed = services.LongPtToPoint(&spot);
    pt->x = static_cast<int16_t>(packed & 0xFFFF);
    pt->y = static_cast<int16_t>(packed >> 16);
    return 0;
}

int16_t COffscrnPixMap::PointToPortSpace(Point* pt)
{
    if (pt == nullptr || ((offDC == 0 || port == nullptr) && MakeOffDC() != 0))
        return -1;
    const ServiceCaller& services = BasaltServices();
    LongPt spot = {};
    {
        PortScope own(OwnPort());
        services.PointToLongPt(pt->x, pt->y, &spot);
    }
    PortScope outer(OuterPort());
    uint32_t packed = services.LongPtToPoint(&spot);
    pt->x = static_cast<int16_t>(packed & 0xFFFF);
    pt->y = static_cast<int16_t>(packed >> 16);
    return 0;
}

int16_t COffscrnPixMap::RectFromMardelSpace(RECT* out, LongRect* r)
{
    if (out == nullptr || r == nullptr || ((offDC == 0 || port == nullptr) && MakeOffDC() != 0))
        return -1;
    PortScope own(OwnPort());
    BasaltServices().LongRectToRect(r, out);
    return 0;
}

int16_t COffscrnPixMap::RectToMardelSpace(RECT* r, LongRect* out)
{
    if (out == nullptr || r == nullptr || ((offDC == 0 || port == nullptr) && MakeOffDC() != 0))
        return -1;
    PortScope own(OwnPort());
    BasaltServices().RectToLongRect(r, out);
    return 0;
}

int32_t COffscrnPixMap::GetCopyMode()
{
    return copyMode;
}

int32_t COffscrnPixMap::SetCopyMode(int32_t mode)
{
    int32_t old = copyMode;
    copyMode = mode;
    if (objectId != 0 && (mode & 0xFF) == 0) {
        uint8_t* record = reinterpret_cast<uint8_t*>(BasaltServices().GetObjectRecord(objectId));
        if (record != nullptr)
            record[kRecordDrawMode] = static_cast<uint8_t>((mode & 7) + 8);
    }
    return old;
}

void COffscrnPixMap::Draw(LongRect* r, int16_t)
{
    if (r == nullptr) {
        DrawPartial(nullptr, -1);
        return;
    }
    const ServiceCaller& services = BasaltServices();
    LongRect s = {};
    if (services.SectLongRect(&bounds, r, &s) == 0)
        return;
    POINT size = GetPixelCount();
    Fixed spanH = bounds.right - bounds.left;
    Fixed spanV = bounds.bottom - bounds.top;
    if (spanH <= 0 || spanV <= 0)
        return;
    // Pixel edges: the start truncated, the end taken up to the next whole
    // pixel, so a partly covered pixel is drawn whole. Worked in 64 bits: a
    // rounded ratio times the width would lose a pixel at exact edges.
    auto edge = [](Fixed offset, Fixed span, int32_t pixels, bool up) {
        int64_t scaled = static_cast<int64_t>(offset) * pixels;
        int64_t whole = scaled / span;
        if (up && scaled % span != 0)
            ++whole;
        return static_cast<int16_t>(whole);
    };
    RECT pixels = {edge(s.left - bounds.left, spanH, size.x, false),
                   edge(s.top - bounds.top, spanV, size.y, false),
                   edge(s.right - bounds.left, spanH, size.x, true),
                   edge(s.bottom - bounds.top, spanV, size.y, true)};
    DrawPartial(&pixels, -1);
}

void COffscrnPixMap::DrawAll(int16_t)
{
    DrawPartial(nullptr, -1);
}

void COffscrnPixMap::ReleasePort() {}

int16_t COffscrnPixMap::CreatePort()
{
    return 0;
}

void COffscrnPixMap::InitNewPort(GrafPort*) {}

int32_t COffscrnPixMap::PreparePort()
{
    return 0;
}

// The document rectangle of the source pixels, and the source clipped to the
// image; false when nothing is left to draw.
bool COffscrnPixMap::SourceOf(RECT* pixels, int16_t width, int16_t height, RECT* source, LongRect* area)
{
    *source = {0, 0, width, height};
    if (pixels == nullptr) {
        *area = bounds;
        return true;
    }
    RECT clipped = {std::max(source->left, pixels->left), std::max(source->top, pixels->top),
                    std::min(source->right, pixels->right), std::min(source->bottom, pixels->bottom)};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom)
        return false;
    *source = clipped;
    return RectToMardelSpace(source, area) == 0;
}

void COffscrnPixMap::DrawPartial(RECT* pixels, int32_t mode)
{
    if (bitmap != 0) {
        DrawDev(pixels, mode);
        return;
    }
    PixelImage image;
    if (!Image(&image))
        return;
    RECT source;
    LongRect area;
    if (!SourceOf(pixels, static_cast<int16_t>(image.width), static_cast<int16_t>(image.height),
                  &source, &area))
        return;
    const ServiceCaller& services = BasaltServices();
    RECT dest = {};
    services.LongRectToRect(&area, &dest);
    int32_t drawMode = SourceMode(mode, copyMode);
    DrawPort* current = CurrentDrawPort();
    bool oneBit = image.depth == 1 && image.colorCount >= 2;
    COLORREF oldText = 0;
    COLORREF oldBack = 0;
    if (oneBit) {
        image.colors[0] = backQuad;
        image.colors[1] = foreQuad;
        if (current != nullptr && current->dc != 0) {
            oldText = SetTextColor(current->dc, RGB(255, 255, 255));
            oldBack = SetBkColor(current->dc, RGB(0, 0, 0));
        }
    }
    services.PortDrawBits(image.data, &source, &dest, static_cast<int16_t>(drawMode));
    if (oneBit) {
        image.colors[0] = kWhiteQuad;
        image.colors[1] = kBlackQuad;
        if (current != nullptr && current->dc != 0) {
            SetTextColor(current->dc, oldText);
            SetBkColor(current->dc, oldBack);
        }
    }
}

void COffscrnPixMap::DumpToScreen(LongRect* r)
{
    PixelImage image;
    if (!Image(&image))
        return;
    PortProcTable* procs = nullptr;
    BasaltServices().AccessAppGlobal(kPortProcTable, &procs, kAppGlobalGet);
    if (procs == nullptr || procs->drawPixMap == nullptr)
        return;
    LongRect dest = bounds;
    if (reinterpret_cast<intptr_t>(r) == -1) {
        dest = {0, 0, image.height << 16, image.width << 16};
    } else if (reinterpret_cast<intptr_t>(r) == -2) {
        dest = {0, 0, bounds.bottom - bounds.top, bounds.right - bounds.left};
    } else if (r != nullptr) {
        dest = *r;
    }
    DrawPort* current = CurrentDrawPort();
    if (current != nullptr)
        BeginSession(current);
    procs->drawPixMap(3, &dest, image.data);
    if (current != nullptr)
        EndSession(current);
}

int16_t COffscrnPixMap::GetBitsFromScreen(HDC dc, RECT* r)
{
    PixelImage image;
    if (dc == 0 || r == nullptr || !Image(&image))
        return kMemFull;
    int16_t width = static_cast<int16_t>(r->right - r->left);
    int16_t height = static_cast<int16_t>(r->bottom - r->top);
    if (width <= 0 || height <= 0)
        return kMemFull;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP copy = memory != 0 ? CreateCompatibleBitmap(dc, width, height) : 0;
    if (copy == 0) {
        if (memory != 0)
            DeleteDC(memory);
        return kMemFull;
    }
    HGDIOBJ before = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, width, height, dc, r->left, r->top, SRCCOPY);
    SelectObject(memory, before);
    image.data->info.biSize = sizeof(BITMAPINFOHEADER);
    UINT lines = static_cast<UINT>(std::min<int32_t>(height, image.height));
    GetDIBits(dc, copy, 0, lines, image.bits, reinterpret_cast<BITMAPINFO*>(&image.data->info),
              DIB_RGB_COLORS);
    DeleteDC(memory);
    DeleteObject(copy);
    return 0;
}

int16_t COffscrnPixMap::ConvertDevToDib()
{
    if (bitmap == 0)
        return -1;
    BITMAP info;
    if (GetObject(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return -1;
    int depth = info.bmPlanes * info.bmBitsPixel;
    int32_t colors = 0;
    if (depth <= 1)
        depth = 1;
    else if (depth <= 4)
        depth = 4;
    else if (depth <= 8)
        depth = 8;
    else
        depth = 24;
    colors = ColorCountForDepth(depth);
    int32_t rowBytes = RowBytesFor(info.bmWidth, depth);
    int32_t size = PaintDataSize(colors, rowBytes, info.bmHeight);
    // The device bitmap must go before the storage can be made: a map with a
    // bitmap answers no image.
    HBITMAP device = bitmap;
    if (offDC != 0 && DeleteOffDC() != 0)
        return -1;
    if (IStorageObject(size, 1, 0) != 0)
        return -1;
    auto* data = static_cast<PaintObjectData*>(DereferenceStorage());
    if (data == nullptr)
        return -1;
    std::memset(data, 0, kPaintHeaderSize);
    data->info.biSize = sizeof(BITMAPINFOHEADER);
    data->info.biWidth = info.bmWidth;
    data->info.biHeight = info.bmHeight;
    data->info.biPlanes = 1;
    data->info.biBitCount = static_cast<WORD>(depth);
    uint8_t* rows = reinterpret_cast<uint8_t*>(data) + kPaintHeaderSize + 4 * colors;
    const ServiceCaller& services = BasaltServices();
    HWND window = static_cast<HWND>(services.GetAppGlobalShort(kActiveDocumentWindow));
    HDC windowDC = GetDC(window);
    HDC memory = windowDC != 0 ? CreateCompatibleDC(windowDC) : 0;
    if (windowDC != 0)
        ReleaseDC(window, windowDC);
    int lines = 0;
    if (memory != 0) {
        HPALETTE palette = static_cast<HPALETTE>(services.GetAppGlobalShort(kProgramPalette));
        if (palette != 0) {
            SelectPalette(memory, palette, FALSE);
            RealizePalette(memory);
        }
        lines = GetDIBits(memory, device, 0, static_cast<UINT>(info.bmHeight), rows,
                          reinterpret_cast<BITMAPINFO*>(&data->info), DIB_RGB_COLORS);
        DeleteDC(memory);
    }
    if (lines == 0) {
        // The device bitmap stays; the half-made storage goes.
        ResizeStorage(0);
        return -1;
    }
    WritePaintHeader(data, info.bmWidth, info.bmHeight, depth, colors, 0, 0);
    DeleteObject(device);
    bitmap = 0;
    fillColor = {65535, 65535, 65535};
    return 0;
}

void COffscrnPixMap::DrawDev(RECT* pixels, int32_t mode)
{
    if (bitmap == 0)
        return;
    bool madeDC = offDC == 0;
    POINT size = GetPixelCount();
    RECT source;
    LongRect area;
    if (!SourceOf(pixels, size.x, size.y, &source, &area))
        return;
    DrawPort* current = CurrentDrawPort();
    if (current == nullptr || current->dc == 0)
        return;
    const ServiceCaller& services = BasaltServices();
    RECT dest = {};
    services.LongRectToRect(&area, &dest);
    if (mode == -1)
        mode = copyMode;
    DWORD rop = mode >= 0 && mode < 256 ? kSourceModeRops[mode & 7] : static_cast<DWORD>(mode) & 0xFFFFFF;
    if (offDC == 0 && MakeOffDC() != 0)
        return;
    int16_t sw = static_cast<int16_t>(source.right - source.left);
    int16_t sh = static_cast<int16_t>(source.bottom - source.top);
    int16_t dw = static_cast<int16_t>(dest.right - dest.left);
    int16_t dh = static_cast<int16_t>(dest.bottom - dest.top);
    if (sw == dw && sh == dh)
        BitBlt(current->dc, dest.left, dest.top, dw, dh, offDC, source.left, source.top, rop);
    else
        StretchBlt(current->dc, dest.left, dest.top, dw, dh, offDC, source.left, source.top, sw, sh, rop);
    if (madeDC)
        DeleteOffDC();
}

void EraseForSrcOrMode(HDC dc, RECT* dst, int16_t srcX, int16_t srcY, int16_t srcW, int16_t srcH,
                          PaintObjectData* data)
{
    if (dc == 0 || dst == nullptr || data == nullptr || data->colorCount == 0)
        return;
    int32_t count = data->colorCount;
    if (count > 256)
        return;
    const ServiceCaller& services = BasaltServices();
    Handle saved = services.NewHandle(4 * count, 0);
    if (saved == 0)
        return;
    auto* table = reinterpret_cast<RGBQUAD*>(PaintColorTable(data));
    auto* copy = static_cast<RGBQUAD*>(services.HLock(saved));
    if (copy == nullptr) {
        services.DisposeHandle(saved);
        return;
    }
    services.BlockMove(table, copy, 4 * count);
    for (int32_t i = 0; i < count; ++i) {
        if (table[i].rgbRed == 255 && table[i].rgbGreen == 255 && table[i].rgbBlue == 255)
            continue;
        table[i].rgbRed = 0;
        table[i].rgbGreen = 0;
        table[i].rgbBlue = 0;
    }
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(data) + data->bitsOffset;
    int16_t fromBottom = static_cast<int16_t>(data->info.biHeight - srcY - srcH);
    StretchDIBits(dc, dst->left, dst->top, static_cast<int16_t>(dst->right - dst->left),
                  static_cast<int16_t>(dst->bottom - dst->top), srcX, fromBottom, srcW, srcH, bits,
                  reinterpret_cast<const BITMAPINFO*>(&data->info), DIB_RGB_COLORS, kMergePaint);
    services.BlockMove(copy, table, 4 * count);
    services.DisposeHandle(saved);
}
