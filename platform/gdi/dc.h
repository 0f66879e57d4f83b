// Internal to winplat: the device context record.
//
// Coordinates: logical (what callers pass) -> device (after the mapping mode)
// -> surface (device + `origin`; the display DC of a window has its client
// origin there). Clip regions are kept in device coordinates, the visible region
// of a display DC and the effective clip in surface coordinates.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/brush.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"
#include "win/gdi.h"

enum class DCType : uint8_t {
    Display,     // on the screen surface (CreateDC("DISPLAY"), GdiOpenDisplayDC)
    Memory,      // CreateCompatibleDC: draws into the selected bitmap
    Information, // CreateIC: answers queries, draws nothing
    Dib,         // CreateDC("DIB"): draws into a caller's packed DIB in place
    Printer,     // CreateDC of a printer driver: draws into its page surface
};

struct PrinterDevice;
struct PrinterDeviceDelete {
    void operator()(PrinterDevice* printer) const; // printer_dc.cpp
};

// What SaveDC saves and RestoreDC brings back.
struct DCState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;          // memory DCs
    HPALETTE palette = 0;        // 0 until a palette is selected: the default palette

    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    int16_t bkMode = OPAQUE;
    int16_t rop2 = R2_COPYPEN;
    int16_t polyFillMode = ALTERNATE;
    int16_t stretchBltMode = BLACKONWHITE;
    UINT textAlign = 0;          // text state, for fonts and text
    int16_t textCharacterExtra = 0;
    int16_t textBreakExtra = 0;
    int16_t textBreakCount = 0;

    int16_t mapMode = MM_TEXT;
    POINT windowOrg{0, 0};
    SIZE windowExt{1, 1};
    POINT viewportOrg{0, 0};
    SIZE viewportExt{1, 1};

    POINT position{0, 0};        // current position, logical
    POINT brushOrg{0, 0};        // as set by SetBrushOrg
    POINT brushOrgInUse{0, 0};   // captured when the brush was last selected

    bool hasClip = false;        // the clip region (device coordinates)
    Region clip;
};

struct DCObject : GdiObject {
    static constexpr GdiKind Kind = GdiKind::DC;
    DCObject() : GdiObject(Kind) {}
    ~DCObject() override;

    DCType type = DCType::Memory;
    bool openedByUser = false;   // made by GdiOpenDisplayDC: closed by GdiCloseDisplayDC only
    Surface* surface = nullptr;  // nullptr for information DCs
    Surface dibSurface;          // the DIB device's surface over the caller's bits
    uint16_t deviceBitsPerPixel = 24; // the device format (compatible bitmaps, caps)
    POINT origin{0, 0};          // surface position of device (0, 0)
    std::unique_ptr<PrinterDevice, PrinterDeviceDelete> printer; // printer DCs and printer information DCs
    bool hasVisible = false;     // display DCs: the window's visible region
    Region visible;              // surface coordinates

    DCState state;
    std::vector<DCState> saved;  // SaveDC stack, oldest first

    // The region drawing is confined to, surface coordinates: the surface ∩ the
    // visible region ∩ the clip region. Rebuilt on demand after ClipChanged.
    const Region& EffectiveClip();
    void ClipChanged() { effectiveClipValid_ = false; }

private:
    Region effectiveClip_;
    bool effectiveClipValid_ = false;
};

// The DC of a handle, or nullptr when it is not a live DC.
DCObject* FindDC(HDC dc);
// The DC of a handle when it can be drawn on (it has a surface), else nullptr.
DCObject* FindDrawableDC(HDC dc);

// Mapping between logical and device coordinates, 32-bit, rounding to nearest.
struct DevicePoint {
    int32_t x, y;
};
DevicePoint LogicalToDevice(const DCObject& dc, int32_t x, int32_t y);
DevicePoint DeviceToLogical(const DCObject& dc, int32_t x, int32_t y);
// A logical width or height as device pixels (absolute value), for pen widths.
int32_t LogicalWidthToDevice(const DCObject& dc, int32_t width);
// A logical rectangle as a device rectangle, ordered so left <= right, top <= bottom.
IntRect LogicalRectToDevice(const DCObject& dc, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Selection bookkeeping used by SelectObject and RestoreDC.
void DCSelectHandles(const DCState& state);
void DCReleaseHandles(const DCState& state);

// The screen's format and size (1024x768x24 while no screen surface is set).
uint16_t ScreenBitsPerPixel();
int32_t ScreenWidth();
int32_t ScreenHeight();

// Makes a DC record with the default state and answers its handle (0 on failure).
HDC DCCreate(std::unique_ptr<DCObject> dc);
