// Device contexts: creation, deletion, the SaveDC stack and the effective clip.
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/display_dc.h"
#include "platform/gdi/palette_internal.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/printer.h"

namespace {

HBITMAP StockBitmap()
{
    static HBITMAP stock = 0;
    if (!stock) {
        stock = BitmapCreate(1, 1, 1, nullptr);
        if (GdiObject* object = GdiFindAnyObject(stock))
            object->stock = true;
    }
    return stock;
}

bool NameIs(LPCSTR name, const char* expected)
{
    if (!name)
        return false;
    for (; *name && *expected; ++name, ++expected) {
        char c = *name;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != *expected)
            return false;
    }
    return *name == 0 && *expected == 0;
}

} // namespace

HDC CreateDibDevice(const void* packedDib); // dc_dib_device.cpp

DCObject::~DCObject()
{
    // The bitmap is let go before the releases, which free a bitmap whose
    // delete was waiting for this DC.
    if (BitmapObject* bitmap = GdiFind<BitmapObject>(state.bitmap)) {
        if (!bitmap->stock)
            bitmap->selectedInto = 0;
    }
    DCReleaseHandles(state);
    for (const DCState& s : saved)
        DCReleaseHandles(s);
}

const Region& DCObject::EffectiveClip()
{
    if (effectiveClipValid_)
        return effectiveClip_;
    effectiveClip_ = Region{};
    if (surface) {
        effectiveClip_ = Region::FromRect(IntRect{0, 0, surface->width, surface->height});
        if (hasVisible)
            effectiveClip_ = CombineRegions(effectiveClip_, visible, RGN_AND);
        if (state.hasClip) {
            Region clip = state.clip;
            clip.Offset(origin.x, origin.y);
            effectiveClip_ = CombineRegions(effectiveClip_, clip, RGN_AND);
        }
    }
    effectiveClipValid_ = true;
    return effectiveClip_;
}

DCObject* FindDC(HDC dc)
{
    return GdiFind<DCObject>(dc);
}

DCObject* FindDrawableDC(HDC dc)
{
    DCObject* object = FindDC(dc);
    if (!object || !object->surface || !object->surface->bits)
        return nullptr;
    return object;
}

uint16_t ScreenBitsPerPixel()
{
    const Surface* screen = GdiScreenSurface();
    return screen ? screen->bitsPerPixel : 24;
}

int32_t ScreenWidth()
{
    const Surface* screen = GdiScreenSurface();
    return screen ? screen->width : 1024;
}

int32_t ScreenHeight()
{
    const Surface* screen = GdiScreenSurface();
    return screen ? screen->height : 768;
}

void DCSelectHandles(const DCState& state)
{
    GdiHold(state.pen);
    GdiHold(state.brush);
    GdiHold(state.font);
    GdiHold(state.bitmap);
    GdiHold(state.palette);
}

void DCReleaseHandles(const DCState& state)
{
    GdiRelease(state.pen);
    GdiRelease(state.brush);
    GdiRelease(state.font);
    GdiRelease(state.bitmap);
    GdiRelease(state.palette);
}

HDC DCCreate(std::unique_ptr<DCObject> dc)
{
    if (!dc)
        return 0;
    dc->state.pen = GetStockObject(BLACK_PEN);
    dc->state.brush = GetStockObject(WHITE_BRUSH);
    dc->state.font = GetStockObject(SYSTEM_FONT);
    dc->state.palette = DefaultPalette();
    if (dc->type == DCType::Memory) {
        dc->state.bitmap = StockBitmap();
        if (BitmapObject* bitmap = GdiFind<BitmapObject>(dc->state.bitmap))
            dc->surface = &bitmap->surface;
    }
    DCSelectHandles(dc->state);
    return GdiAddObject(std::move(dc));
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData)
{
    PrinterKind printer;
    if (PrinterDriverKind(driver, &printer))
        return CreatePrinterDC(printer, device, output, static_cast<const DEVMODE*>(initData), false);
    if (NameIs(driver, "DIB"))
        return CreateDibDevice(initData);
    if (!NameIs(driver, "DISPLAY"))
        return 0;
    Surface* screen = GdiScreenSurface();
    if (!screen)
        return 0;
    auto dc = std::make_unique<DCObject>();
    dc->type = DCType::Display;
    dc->surface = screen;
    dc->deviceBitsPerPixel = screen->bitsPerPixel;
    return DCCreate(std::move(dc));
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData)
{
    PrinterKind printer;
    if (PrinterDriverKind(driver, &printer))
        return CreatePrinterDC(printer, device, output, static_cast<const DEVMODE*>(initData), true);
    if (!NameIs(driver, "DISPLAY"))
        return 0;
    auto dc = std::make_unique<DCObject>();
    dc->type = DCType::Information;
    dc->deviceBitsPerPixel = ScreenBitsPerPixel();
    return DCCreate(std::move(dc));
}

HDC CreateCompatibleDC(HDC dc)
{
    uint16_t depth = ScreenBitsPerPixel();
    if (dc) {
        const DCObject* object = FindDC(dc);
        if (!object)
            return 0;
        depth = object->deviceBitsPerPixel;
    }
    auto made = std::make_unique<DCObject>();
    made->type = DCType::Memory;
    made->deviceBitsPerPixel = depth;
    return DCCreate(std::move(made));
}

BOOL DeleteDC(HDC dc)
{
    if (AsMetaDC(dc))
        return MetaDeleteDC(dc);
    DCObject* object = FindDC(dc);
    if (!object || object->openedByUser)
        return FALSE;
    GdiRemoveObject(dc);
    return TRUE;
}

int SaveDC(HDC dc)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRecord(*meta, META_SAVEDC, {});
    DCObject* object = FindDC(dc);
    if (!object || object->saved.size() >= 0x7FFF)
        return 0;
    object->saved.push_back(object->state);
    DCSelectHandles(object->state);
    return static_cast<int>(object->saved.size());
}

BOOL RestoreDC(HDC dc, int savedDC)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRecord(*meta, META_RESTOREDC, {savedDC});
    DCObject* object = FindDC(dc);
    if (!object)
        return FALSE;
    int depth = static_cast<int>(object->saved.size());
    int level = savedDC < 0 ? depth + 1 + savedDC : savedDC;
    if (savedDC == 0 || level < 1 || level > depth)
        return FALSE;
    DCState restored = object->saved[static_cast<size_t>(level - 1)];
    // A bitmap selected elsewhere since the save stays where it is.
    BitmapObject* wanted = GdiFind<BitmapObject>(restored.bitmap);
    if (object->type == DCType::Memory && restored.bitmap != object->state.bitmap) {
        if (!wanted || (!wanted->stock && wanted->selectedInto && wanted->selectedInto != dc))
            restored.bitmap = object->state.bitmap;
    }
    if (restored.bitmap != object->state.bitmap) {
        if (BitmapObject* current = GdiFind<BitmapObject>(object->state.bitmap); current && !current->stock)
            current->selectedInto = 0;
        if (wanted) {
            if (!wanted->stock)
                wanted->selectedInto = dc;
            object->surface = &wanted->surface;
        }
    }
    DCSelectHandles(restored);
    DCReleaseHandles(object->state);
    for (int i = depth; i >= level; --i) {
        DCReleaseHandles(object->saved.back());
        object->saved.pop_back();
    }
    object->state = restored;
    object->ClipChanged();
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (AsMetaDC(dc))
        return index == TECHNOLOGY ? DT_METAFILE : 0;
    const DCObject* object = FindDC(dc);
    if (!object)
        return 0;
    if (object->printer)
        return PrinterDeviceCaps(*object->printer, index);
    const bool dib = object->type == DCType::Dib;
    const int bits = object->deviceBitsPerPixel;
    const bool palette = bits == 8 && !dib;
    const int32_t width = dib ? object->dibSurface.width : ScreenWidth();
    const int32_t height = dib ? object->dibSurface.height : ScreenHeight();
    switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return width * 254 / 960;   // 96 pixels to the inch
    case VERTSIZE: return height * 254 / 960;
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        if (bits == 24)
            return -1;
        return palette ? 20 : 1 << bits;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case PDEVICESIZE: return 0;
    case CURVECAPS:
        return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_INTERIORS | CC_ROUNDRECT;
    case LINECAPS: return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
    case POLYGONALCAPS:
        return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_INTERIORS;
    case TEXTCAPS: return 0;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
               RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return 96;
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return 24;
    default: return 0;
    }
}
