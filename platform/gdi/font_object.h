// Internal to winplat: logical font objects of the GDI object table, the stock
// fonts, and the realised font a DC draws with.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/font_realize.h"
#include "platform/gdi/gdi_object.h"
#include "win/gdi_font.h"

struct FontObject : GdiObject {
    static constexpr GdiKind Kind = GdiKind::Font;
    FontObject() : GdiObject(Kind) {}
    LOGFONT logFont{};
};

// The stock font `object` (OEM_FIXED_FONT .. SYSTEM_FIXED_FONT, not
// DEFAULT_PALETTE), made on first use; 0 for any other index. GetStockObject
// answers fonts through this.
HFONT StockFont(int object);

// GetObject of a font: copies up to `count` bytes of its LOGFONT, or answers
// the LOGFONT's size when `buffer` is NULL.
int GetFontObject(const GdiObject& font, int count, void* buffer);

// Device pixels per logical unit of a DC's mapping, both positive.
FontScale DCFontScale(const DCObject& dc);

// The realised font a DC measures and draws with: its selected font, or the
// system font while none is selected. nullptr when it cannot be realised.
const RealizedFont* DCFont(const DCObject& dc);

// Device lengths as logical lengths of the DC (rounded), along x and along y.
int32_t DeviceToLogicalWidth(const DCObject& dc, int32_t width);
int32_t DeviceToLogicalHeight(const DCObject& dc, int32_t height);
