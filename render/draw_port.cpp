// The drawing port record: opening, closing, the current port, and the push and
// pop of its state.
#include "render/draw_port.h"

#include <cstring>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/fill_patterns.h"
#include "render/port_procs.h"
#include "win/gdi.h"

namespace {

PortPattern gDefaultPenPattern;
PortPattern gDefaultFillPattern;
ColorStruct gDefaultForeColor;
ColorStruct gDefaultBackColor;

// Pushes refused for lack of memory and not yet matched by a pop.
int32_t gPushOverflow = 0;

PortPattern SolidPattern(uint8_t byte, int16_t kind)
{
    PortPattern p{};
    std::memset(p.bits, byte, sizeof p.bits);
    p.kind = kind;
    // Without a pattern list yet (0), the state names its bits directly rather
    // than "no pattern", which would leave new ports without pen or fill.
    p.index = FindOrAddPattern(p.bits);
    if (p.index == 0)
        p.index = kPatternGivenBits;
    return p;
}

ColorStruct ColorOfRGB(uint16_t red, uint16_t green, uint16_t blue)
{
    RGBColor rgb{red, green, blue};
    ColorStruct color{};
    ColorSpecFromRGB(&rgb, &color);
    return color;
}

void SelectStockPenAndBrush(HDC dc)
{
    if (!dc)
        return;
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

void DeleteGdiObject(uint16_t object)
{
    if (object > 1)
        DeleteObject(object);
}

} // namespace

DrawPort* CurrentPort()
{
    return reinterpret_cast<DrawPort*>(GetAppGlobalLong(kAppGlobalDrawPort));
}

void SetCurrentPort(DrawPort* port)
{
    SetAppGlobalLong(kAppGlobalDrawPort, reinterpret_cast<intptr_t>(port));
}

const PortPattern& DefaultPenPattern()
{
    return gDefaultPenPattern;
}

const PortPattern& DefaultFillPattern()
{
    return gDefaultFillPattern;
}

const ColorStruct& DefaultForeColor()
{
    return gDefaultForeColor;
}

const ColorStruct& DefaultBackColor()
{
    return gDefaultBackColor;
}

TransformMatrix DefaultTransformMatrix()
{
    TransformMatrix m{};
    m.m00 = kFixedOne;
    m.m11 = kFixedOne;
    return m;
}

void InitPortGlobals()
{
    gDefaultPenPattern = SolidPattern(0xFF, kPatternSolidFore);
    gDefaultFillPattern = SolidPattern(0x00, kPatternSolidBack);
    gDefaultForeColor = ColorOfRGB(0, 0, 0);
    gDefaultBackColor = ColorOfRGB(65535, 65535, 65535);
    gPushOverflow = 0;
    SetCurrentPort(reinterpret_cast<DrawPort*>(ActiveDocumentState() + offsetof(DocumentState, drawPort)));
}

void OpenDrawPort(DrawPort* port, HDC dc)
{
    if (!port)
        return;
    std::memset(port, 0, sizeof *port);
    port->penPattern = gDefaultPenPattern;
    port->fillPattern = gDefaultFillPattern;
    port->penPattern.gdiObject = 0;
    port->fillPattern.gdiObject = 0;
    StorePortField(&port->foreColor, gDefaultForeColor);
    StorePortField(&port->backColor, gDefaultBackColor);

    StorePortField(&port->dash, SolidDashRecord());
    port->arrowEnds = 3;
    port->rotation = DefaultTransformMatrix();

    port->textSize = 12;
    port->spaceWidth = 4;
    port->textScaleNumer[0] = port->textScaleNumer[1] = 1;
    port->textScaleDenom[0] = port->textScaleDenom[1] = 1;

    port->viewScaleH = port->viewScaleV = kFixedOne;
    port->scaleH = port->scaleV = kFixedOne;
    port->baseFactorH = port->baseFactorV = kFixedOne;

    port->dc = dc;
    port->lineCap = 1;
    SelectStockPenAndBrush(dc);
}

void CloseDrawPort(DrawPort* port)
{
    if (!port)
        return;
    // The pops work on the current port, so the port is made current while its
    // pushed states are undone; a pop that takes nothing off ends the loop.
    DrawPort* previous = CurrentPort();
    SetCurrentPort(port);
    while (port->savedStates) {
        Handle before = port->savedStates;
        PortProcTable* procs = LivePortProcs();
        if (procs && procs->popState)
            procs->popState();
        else
            PortPopState();
        if (port->savedStates == before && gPushOverflow == 0)
            break;
    }
    SetCurrentPort(previous);

    DeleteGdiObject(port->penPattern.gdiObject);
    port->penPattern.gdiObject = 0;
    DeleteGdiObject(port->fillPattern.gdiObject);
    port->fillPattern.gdiObject = 0;
    if (port->clipRegion)
        DeleteObject(port->clipRegion);
    port->clipRegion = 0;
}

int16_t GetDocResolution()
{
    return kDocResolution;
}

namespace {

HRGN CopyRegion(HRGN region)
{
    if (region == 0)
        return 0;
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (copy != 0 && CombineRgn(copy, region, 0, RGN_COPY) == ERROR) {
        DeleteObject(copy);
        return 0;
    }
    return copy;
}

} // namespace

void PortPushState()
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    if (gPushOverflow != 0) {
        ++gPushOverflow;
        return;
    }
    Handle copy = NewHandleMoveable(kDrawPortSize);
    void* bytes = copy ? HLock(copy) : nullptr;
    if (!bytes) {
        if (copy)
            DisposeHandle(copy);
        ++gPushOverflow;
        return;
    }
    // The copy keeps the previous link, so the copies form a chain.
    std::memcpy(bytes, port, kDrawPortSize);
    // The copy owns a region of its own: whatever is drawn until the pop may
    // replace or delete the port's region (a lent DC drops it).
    static_cast<DrawPort*>(bytes)->clipRegion = CopyRegion(port->clipRegion);
    port->savedStates = copy;
}

void PortPopState()
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    if (gPushOverflow != 0) {
        --gPushOverflow;
        return;
    }
    Handle copy = port->savedStates;
    if (!copy)
        return;
    const void* bytes = HLock(copy);
    if (!bytes || GetHandleSize(copy) < kDrawPortSize) {
        // Not a copy this code made: drop the link, keep the port as it is.
        port->savedStates = 0;
        return;
    }

    SelectStockPenAndBrush(port->dc);
    DeleteGdiObject(port->penPattern.gdiObject);
    if (port->fillPattern.index != 0)
        DeleteGdiObject(port->fillPattern.gdiObject);
    HRGN current = port->clipRegion;

    std::memcpy(port, bytes, kDrawPortSize);
    if (current != 0 && current != port->clipRegion)
        DeleteObject(current);
    DisposeHandle(copy);
    // The saved objects may have been deleted since the push: always remade.
    port->penPattern.gdiObject = 0;
    port->fillPattern.gdiObject = 0;
    if (!port->dc)
        return;

    SelectClipRgn(port->dc, port->clipRegion);
    PortProcTable* procs = LivePortProcs();
    if (!procs)
        return;
    PortPattern pen = port->penPattern;
    PortPattern fill = port->fillPattern;
    ColorStruct fore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    if (pen.index == kPatternGivenBits)
        procs->setPenPatternAndColors(pen.bits, &fore, &back);
    else
        procs->setPenPatternIndexAndColors(pen.index, &fore, &back);
    if (fill.index == kPatternGivenBits)
        procs->setFillPatternAndColors(fill.bits, &fore, &back);
    else
        procs->setFillPatternIndexAndColors(fill.index, &fore, &back);
}

int32_t PortPushOverflowCount()
{
    return gPushOverflow;
}
