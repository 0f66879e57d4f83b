// Object calls common to every kind: DeleteObject, GetObject, SelectObject,
// UnrealizeObject, IsGDIObject.
#include <algorithm>
#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/palette_internal.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/font_object.h"
#include "platform/gdi/metafile_dc.h"

namespace {

int CopyOut(const void* record, int size, int count, void* buffer)
{
    if (!buffer)
        return size;
    int n = std::min(count, size);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, record, static_cast<size_t>(n));
    return n;
}

// Swaps `slot` to `handle`, keeping the hold counts right; answers the old one.
HGDIOBJ Replace(HANDLE& slot, HGDIOBJ handle)
{
    HGDIOBJ old = slot;
    GdiHold(handle);
    GdiRelease(old);
    slot = handle;
    return old;
}

HGDIOBJ SelectBitmap(DCObject& dc, HDC dcHandle, HBITMAP handle, BitmapObject& bitmap)
{
    if (dc.type != DCType::Memory)
        return 0;
    if (!bitmap.stock && bitmap.selectedInto && bitmap.selectedInto != dcHandle)
        return 0;
    // A memory DC takes monochrome bitmaps and bitmaps of its device's format.
    int depth = bitmap.surface.bitsPerPixel;
    if (depth != 1 && depth != dc.deviceBitsPerPixel)
        return 0;
    if (BitmapObject* current = GdiFind<BitmapObject>(dc.state.bitmap); current && !current->stock)
        current->selectedInto = 0;
    if (!bitmap.stock)
        bitmap.selectedInto = dcHandle;
    dc.surface = &bitmap.surface;
    dc.ClipChanged();
    return Replace(dc.state.bitmap, handle);
}

} // namespace

BOOL DeleteObject(HGDIOBJ object)
{
    GdiObject* found = GdiFindAnyObject(object);
    if (!found || found->kind == GdiKind::DC || found->kind == GdiKind::MetaDC || found->kind == GdiKind::Metafile)
        return FALSE;
    if (found->stock)
        return TRUE;
    MetaObjectDeleted(object);
    // A DC state that still holds the object (selected now, or in a state SaveDC
    // kept) draws on with it until it lets it go; the handle is dead to the
    // caller at once, so nothing that deletes too early leaks the object.
    if (found->selectedCount > 0) {
        found->deletePending = true;
        return TRUE;
    }
    GdiRemoveObject(object);
    return TRUE;
}

int GetObject(HGDIOBJ object, int count, void* buffer)
{
    GdiObject* found = GdiFindAnyObject(object);
    if (!found || count < 0)
        return 0;
    switch (found->kind) {
    case GdiKind::Pen: {
        const PenObject& pen = static_cast<const PenObject&>(*found);
        LOGPEN record{static_cast<UINT>(pen.style), POINT{static_cast<int16_t>(pen.width), 0}, pen.colour};
        return CopyOut(&record, sizeof record, count, buffer);
    }
    case GdiKind::Brush: {
        const BrushObject& brush = static_cast<const BrushObject&>(*found);
        LOGBRUSH record{brush.style, brush.colour, brush.hatch};
        return CopyOut(&record, sizeof record, count, buffer);
    }
    case GdiKind::Bitmap: {
        const Surface& s = static_cast<const BitmapObject&>(*found).surface;
        BITMAP record{0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height),
                      static_cast<int16_t>(s.stride), 1, static_cast<BYTE>(s.bitsPerPixel), 0};
        return CopyOut(&record, sizeof record, count, buffer);
    }
    case GdiKind::Font: return GetFontObject(*found, count, buffer);
    case GdiKind::Palette: {
        WORD entries = static_cast<WORD>(static_cast<const PaletteObject&>(*found).entries.size());
        return CopyOut(&entries, sizeof entries, count, buffer);
    }
    default: return 0;
    }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaSelectObject(*meta, object);
    DCObject* target = FindDC(dc);
    GdiObject* found = GdiFindAnyObject(object);
    if (!target || !found)
        return 0;
    switch (found->kind) {
    case GdiKind::Pen: return Replace(target->state.pen, object);
    case GdiKind::Brush:
        // The brush is aligned to the origin in force when it is selected.
        target->state.brushOrgInUse = target->state.brushOrg;
        return Replace(target->state.brush, object);
    case GdiKind::Font: return Replace(target->state.font, object);
    case GdiKind::Bitmap: return SelectBitmap(*target, dc, object, static_cast<BitmapObject&>(*found));
    case GdiKind::Region: return static_cast<HGDIOBJ>(SelectClipRgn(dc, object));
    default: return 0; // palettes go through SelectPalette, DCs are not selected
    }
}

BOOL UnrealizeObject(HGDIOBJ object)
{
    // Brushes are realised at each selection against the origin then in force;
    // there is nothing cached to forget. Palettes forget their realisation.
    GdiObject* found = GdiFindAnyObject(object);
    if (!found)
        return FALSE;
    if (found->kind == GdiKind::Palette)
        return PaletteUnrealize(object);
    return found->kind == GdiKind::Brush ? TRUE : FALSE;
}

UINT IsGDIObject(HGDIOBJ object)
{
    GdiObject* found = GdiFindAnyObject(object);
    if (!found)
        return 0;
    switch (found->kind) {
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Font: return OBJ_FONT;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    case GdiKind::Palette: return OBJ_PAL;
    case GdiKind::DC: return static_cast<const DCObject&>(*found).type == DCType::Memory ? OBJ_MEMDC : OBJ_DC;
    case GdiKind::MetaDC: return OBJ_METADC;
    case GdiKind::Metafile: return OBJ_METAFILE;
    default: return 0;
    }
}
