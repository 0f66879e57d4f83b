// Internal to winplat: the GDI object table. Every pen, brush, font, bitmap,
// region, palette and device context is a GdiObject owned by the table and named
// by a 16-bit handle (0 is none; handles start above 1 so that 0 and 1 are never
// live). Lookups check the kind, so a handle of the wrong kind answers nullptr.
#pragma once

#include <memory>

#include "win/types.h"

enum class GdiKind : uint8_t {
    None = 0,
    Pen,
    Brush,
    Font,     // [F3] fills in fonts; the kind is reserved
    Bitmap,
    Region,
    Palette,  // palette objects: platform/gdi/palette_internal.h
    DC,
    MetaDC,   // metafile DCs and metafiles: platform/gdi/metafile_dc.h
    Metafile,
};

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    const GdiKind kind;
    bool stock = false;         // stock objects are never deleted
    uint16_t selectedCount = 0; // DCs (and saved DC states) holding this object
    // DeleteObject came while a DC state still held the object: its handle is
    // dead to callers and the object goes when the last state lets it go.
    bool deletePending = false;
};

// Takes ownership and answers a new handle, or 0 when the table is full or
// `object` is null.
HANDLE GdiAddObject(std::unique_ptr<GdiObject> object);

// The object behind `handle` if it is live and of `kind`, else nullptr.
GdiObject* GdiFindObject(HANDLE handle, GdiKind kind);
// The object behind `handle` of any kind, else nullptr; nullptr too for an
// object already deleted by its caller and only kept for the DC states that
// still hold it.
GdiObject* GdiFindAnyObject(HANDLE handle);

// Destroys the object and frees its handle (no checks of stock or selection).
void GdiRemoveObject(HANDLE handle);

// Typed lookup: T declares `static constexpr GdiKind Kind`.
template <typename T>
T* GdiFind(HANDLE handle)
{
    return static_cast<T*>(GdiFindObject(handle, T::Kind));
}

// Selection bookkeeping: an object held by a DC is not deleted under it. The
// release of the last hold on an object whose delete is pending frees it.
void GdiHold(HANDLE handle);
void GdiRelease(HANDLE handle);
