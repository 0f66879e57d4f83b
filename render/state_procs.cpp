// The default state procedures of the port procedure table.
#include "render/state_procs.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/fixed_fraction.h"
#include "core/long_geometry.h"
#include "render/color_brush.h"
#include "render/view_mapping.h"
#include "shell/palettes/pattern_brushes.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kVarEditingMode = 29;
constexpr int16_t kPaintEditingMode = 30;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr int32_t kVarPresentationDC = 315;

constexpr int16_t kFirstTint = 154;
constexpr int16_t kLastPlainGrey = 254;

// The live table, or the defaults when none is installed yet, so that one
// procedure can call another through its slot.
const PortProcTable& Procs()
{
    static const PortProcTable defaults = DefaultPortProcs();
    const PortProcTable* live = LivePortProcs();
    return live ? *live : defaults;
}

bool InPaintEditing()
{
    return GetAppGlobalShort(kVarEditingMode) == kPaintEditingMode;
}

COLORREF ColorRefOf(const RGBColor& rgb)
{
    return PaletteColorRef(static_cast<uint8_t>(rgb.red >> 8), static_cast<uint8_t>(rgb.green >> 8),
                           static_cast<uint8_t>(rgb.blue >> 8));
}

// (t x fore + (100 - t) x back) / 100 per channel, t in per cent of fore.
RGBColor MixTint(const RGBColor& fore, const RGBColor& back, int32_t t)
{
    // Indexes past 254 (from documents) would weigh beyond the two colours.
    if (t < 0)
        t = 0;
    if (t > 100)
        t = 100;
    auto mix = [t](uint16_t f, uint16_t b) {
        return static_cast<uint16_t>((t * static_cast<int32_t>(f) + (100 - t) * static_cast<int32_t>(b)) / 100);
    };
    return RGBColor{mix(fore.red, back.red), mix(fore.green, back.green), mix(fore.blue, back.blue)};
}

ColorStruct ColorOfRGB(uint16_t red, uint16_t green, uint16_t blue)
{
    RGBColor rgb{red, green, blue};
    ColorStruct c{};
    ColorSpecFromRGB(&rgb, &c);
    return c;
}

void DeleteGdiObject(uint16_t object)
{
    if (object > 1)
        DeleteObject(object);
}

// The special patterns (154 and up) mix fore and back, except the plain
// white and black greys at either end.
bool IsTintIndex(int16_t index)
{
    return index > kFirstTint && index != kLastPlainGrey;
}

// The owner-colour resolver for ports over 1-bit pixel maps.
PixMapColorsProc gPixMapColors = nullptr;

} // namespace

void SetPixMapColorsProc(PixMapColorsProc proc)
{
    gPixMapColors = proc;
}

int16_t ClassifyPatternBits(const uint8_t* bits)
{
    if (!bits)
        return kPatternBits;
    bool allSet = true;
    bool allClear = true;
    for (int i = 0; i < 8; ++i) {
        allSet = allSet && bits[i] == 0xFF;
        allClear = allClear && bits[i] == 0x00;
    }
    if (allSet)
        return kPatternSolidFore;
    if (allClear)
        return kPatternSolidBack;
    return kPatternBits;
}

int16_t PenModeRasterCode(int16_t mode, int16_t portType)
{
    // Modes 0..3 and 4..7 (the source modes) name no raster-2 code.
    static const int16_t kCodes[16] = {-1, -1, -1, -1, 0, 0, 0, 0, 13, 9, 10, 12, 4, 3, 7, 15};
    if (mode == 10 && (portType == 1 || portType == 2))
        return R2_XORPEN;
    if (mode < 0 || mode > 15)
        return -1;
    return kCodes[mode];
}

int16_t TextAlignFlags(int16_t code)
{
    switch (code) {
    case -1: return TA_BASELINE | TA_RIGHT;
    case 0: return TA_BASELINE | TA_LEFT;
    case 1: return TA_BASELINE | TA_CENTER;
    case 9: return TA_TOP | TA_RIGHT;
    case 10: return TA_TOP | TA_LEFT;
    case 11: return TA_TOP | TA_CENTER;
    default: return -1;
    }
}

void PortResetState()
{
    const PortProcTable& t = Procs();
    static const uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    static const uint8_t kEmpty[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    ColorStruct fore = DefaultForeColor();
    ColorStruct back = DefaultBackColor();
    t.setColors(&fore, &back);
    t.setPenPatternBits(kSolid);
    t.setFillPatternBits(kEmpty);
    t.setPenMode(8);
    t.setPenSize(1, 1);
    t.setTextScale(kFixedOne, kFixedOne);
    t.setArrowsOn(0);
    t.setDashOn(0);
    t.setFillRule(0);
    t.setLineJoin(1);
    t.setLineCap(1);
}

void PortSetPenPatternAndColors(const uint8_t* bits, const ColorStruct* fore, const ColorStruct* back)
{
    Procs().setColors(fore, back);
    Procs().setPenPatternBits(bits);
}

void PortSetPenPatternIndexAndColors(int16_t index, const ColorStruct* fore, const ColorStruct* back)
{
    Procs().setColors(fore, back);
    Procs().setPenPatternIndex(index);
}

void PortSetFillPatternAndColors(const uint8_t* bits, const ColorStruct* fore, const ColorStruct* back)
{
    Procs().setColors(fore, back);
    Procs().setFillPatternBits(bits);
}

void PortSetFillPatternIndexAndColors(int16_t index, const ColorStruct* fore, const ColorStruct* back)
{
    Procs().setColors(fore, back);
    Procs().setFillPatternIndex(index);
}

void PortSetPenSize(Fixed width, Fixed /*height: pens stay square*/)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    int16_t pw = DocLengthToWindowH(width);
    int16_t ph = DocLengthToWindowV(width);
    if (width != 0 && pw == 0)
        pw = 1;
    if (width != 0 && ph == 0)
        ph = 1;
    port->penWidth = width;
    port->penHeight = width;
    port->penWidthPixels = static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint16_t>(pw)) << 16);
    port->penHeightPixels = static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint16_t>(ph)) << 16);
}

void PortSetPenMode(int16_t mode)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    int16_t code = PenModeRasterCode(mode, Procs().getPortType());
    if (code > 0 && port->dc)
        SetROP2(port->dc, code);
    port->penMode = mode;
}

void PortSetDashOn(uint8_t on)
{
    if (DrawPort* port = CurrentPort())
        port->dashOn = on;
}

void PortSetDashPhase(int32_t phase)
{
    if (DrawPort* port = CurrentPort())
        port->dashPhase = phase;
}

void PortSetDashRecord(const DashRecord* dash)
{
    DrawPort* port = CurrentPort();
    if (!port || !dash)
        return;
    DashRecord copy = *dash;
    StorePortField(&port->dash, copy);
    port->dashOn = static_cast<int16_t>(copy.count) > 0 ? 1 : 0;
}

void PortSetArrowsOn(uint8_t on)
{
    if (DrawPort* port = CurrentPort())
        port->arrowsOn = on;
}

void PortSetArrowEnds(int16_t ends)
{
    if (DrawPort* port = CurrentPort())
        port->arrowEnds = ends;
}

void PortSetLineArrows(const ArrowRecord* arrows)
{
    DrawPort* port = CurrentPort();
    if (!port || !arrows)
        return;
    port->arrows = *arrows;
    port->arrowsOn = port->arrowEnds != 0 ? 1 : 0;
}

void PortSetArcArrows(const ArcArrowSetting* setting)
{
    DrawPort* port = CurrentPort();
    if (!port || !setting)
        return;
    ArcArrowSetting copy = *setting;
    port->arrows = copy.arrows;
    port->arrowEnds = copy.ends;
    port->arrowsOn = copy.ends != 0 ? 1 : 0;
}

void PortSetRotationOn(uint8_t on)
{
    if (DrawPort* port = CurrentPort())
        port->rotationOn = on;
}

void PortSetRotation(TransformMatrix matrix)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    port->rotation = matrix;
    Procs().setRotationOn(1);
}

void PortSetTextFont(int16_t font)
{
    if (DrawPort* port = CurrentPort())
        port->textFont = font;
}

void PortSetFontNumber(int16_t font)
{
    PortSetTextFont(font);
}

void PortSetTextSize(int16_t size)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    port->textSize = size;
    port->textScaleNumer[0] = port->textScaleNumer[1] = 1;
    port->textScaleDenom[0] = port->textScaleDenom[1] = 1;
}

void PortSetTextFace(int16_t face)
{
    if (DrawPort* port = CurrentPort())
        port->textFace = face;
}

void PortSetTextAlign(int16_t code)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    int16_t flags = TextAlignFlags(code);
    if (flags >= 0 && port->dc)
        SetTextAlign(port->dc, static_cast<UINT>(flags));
    port->textAlign = code;
}

void PortSetDefaultText()
{
    Procs().setFontNumber(1);
    Procs().setTextFace(0);
    Procs().setTextSize(12);
}

void PortSetDC(HDC dc)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    port->dc = dc;
    port->dcBorrowed = 1;
}

void PortSetDeviceKind(int16_t kind)
{
    if (DrawPort* port = CurrentPort())
        port->deviceKind = kind;
}

int16_t PortGetDeviceKind()
{
    const DrawPort* port = CurrentPort();
    return port ? port->deviceKind : 0;
}

void PortSetPortType(int16_t type)
{
    if (DrawPort* port = CurrentPort())
        port->portType = type;
}

int16_t PortGetPortType()
{
    const DrawPort* port = CurrentPort();
    if (!port)
        return 0;
    return port->portType == 2 ? 1 : port->portType;
}

void PortSetScale(Fixed sx, Fixed sy)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    if (sy == 0)
        sy = sx;
    port->scaleH = sx;
    port->scaleV = sy;
    port->viewScaleH = FixDiv(sx, port->baseFactorH);
    port->viewScaleV = FixDiv(sy, port->baseFactorV);
}

void PortGetScale(Fixed* h, Fixed* v)
{
    const DrawPort* port = CurrentPort();
    if (!port)
        return;
    if (h)
        *h = port->scaleH;
    if (v)
        *v = port->scaleV;
}

void PortMoveTo(const LongPt* point)
{
    DrawPort* port = CurrentPort();
    if (!port || !point)
        return;
    LongPt p = *point;
    StorePortField(&port->penLocation, p);
    if (port->dc)
        MoveTo(port->dc, DocToWindowH(p.h), DocToWindowV(p.v));
}

void PortGetPen(LongPt* point)
{
    const DrawPort* port = CurrentPort();
    if (port && point)
        *point = LoadPortField<LongPt>(&port->penLocation);
}

void PortSetOrigin(const LongPt* point)
{
    DrawPort* port = CurrentPort();
    if (!port || !point)
        return;
    LongPt p = *point;
    StorePortField(&port->origin, p);
    // The brush origin keeps 8x8 patterns fixed to the document: a point just
    // past a pixel boundary still belongs to the pixel before it.
    Fixed h = p.h > 0 ? p.h - 1 : p.h;
    Fixed v = p.v > 0 ? p.v - 1 : p.v;
    int32_t x = FixRound(h);
    int32_t y = FixRound(v);
    port->brushOriginX = static_cast<int16_t>((8 - (x % 8)) & 7);
    port->brushOriginY = static_cast<int16_t>((8 - (y % 8)) & 7);
}

void PortGetOrigin(LongPt* point)
{
    const DrawPort* port = CurrentPort();
    if (port && point)
        *point = LoadPortField<LongPt>(&port->origin);
}

void PortLineTo(const LongPt* point)
{
    DrawPort* port = CurrentPort();
    if (!port || !point)
        return;
    LongPt from = LoadPortField<LongPt>(&port->penLocation);
    LongPt to = *point;
    Procs().line(&from, &to);
    StorePortField(&port->penLocation, to);
}

void PortSetForeColor(const ColorStruct* color)
{
    DrawPort* port = CurrentPort();
    if (!port || !color)
        return;
    ColorStruct c = *color;
    if (c.flags == 0)
        c.flags = kColorFromRGB;
    if (port->portType != 2) {
        StorePortField(&port->foreColor, c);
        if (port->dc)
            SetTextColor(port->dc, ColorRefOf(c.rgb));
        return;
    }
    // A 1-bit map: the fore colour is white exactly where it is the map's back
    // colour, and the DC's text colour the opposite.
    uint32_t mapBack = 0;
    uint32_t mapFill = 0;
    bool known = gPixMapColors && gPixMapColors(port->ownerPixMap, &mapBack, &mapFill);
    bool isMapBack = known && RGBColorToPixel24(&c) == mapBack;
    if (port->dc)
        SetTextColor(port->dc, isMapBack ? RGB(0, 0, 0) : RGB(255, 255, 255));
    StorePortField(&port->foreColor, isMapBack ? ColorOfRGB(65535, 65535, 65535) : ColorOfRGB(0, 0, 0));
}

void PortSetBackColor(const ColorStruct* color)
{
    DrawPort* port = CurrentPort();
    if (!port || !color)
        return;
    ColorStruct c = *color;
    if (c.flags == 0)
        c.flags = kColorFromRGB;
    if (port->portType != 2) {
        StorePortField(&port->backColor, c);
        if (port->dc)
            SetBkColor(port->dc, ColorRefOf(c.rgb));
        return;
    }
    uint32_t mapBack = 0;
    uint32_t mapFill = 0;
    bool known = gPixMapColors && gPixMapColors(port->ownerPixMap, &mapBack, &mapFill);
    bool isMapFill = known && RGBColorToPixel24(&c) == mapFill;
    if (port->dc)
        SetBkColor(port->dc, isMapFill ? RGB(255, 255, 255) : RGB(0, 0, 0));
    StorePortField(&port->backColor, isMapFill ? ColorOfRGB(0, 0, 0) : ColorOfRGB(65535, 65535, 65535));
}

void PortSetColors(const ColorStruct* fore, const ColorStruct* back)
{
    Procs().setForeColor(fore);
    Procs().setBackColor(back);
}

void PortSetPenPatternBits(const uint8_t* bits)
{
    DrawPort* port = CurrentPort();
    if (!port || !bits)
        return;
    port->penPattern.kind = ClassifyPatternBits(bits);
    port->penPattern.index = kPatternGivenBits;
    std::memcpy(port->penPattern.bits, bits, 8);
}

void PortSetFillPatternBits(const uint8_t* bits)
{
    DrawPort* port = CurrentPort();
    if (!port || !bits)
        return;
    // With no fill the object field names the shared null brush: never deleted.
    if (port->fillPattern.index == 0)
        port->fillPattern.gdiObject = 0;
    port->fillPattern.kind = ClassifyPatternBits(bits);
    port->fillPattern.index = kPatternGivenBits;
    std::memcpy(port->fillPattern.bits, bits, 8);
}

namespace {

// Index i (not 0) into a pattern state: its bits, their kind, tints as kind 4.
void SetPatternFromIndex(PortPattern* p, int16_t index)
{
    p->kind = kPatternBits;
    p->index = index;
    uint8_t bits[8];
    std::memcpy(bits, p->bits, 8);
    GetPatternBits(bits, index);
    std::memcpy(p->bits, bits, 8);
    p->kind = ClassifyPatternBits(bits);
    if (IsTintIndex(index))
        p->kind = kPatternTint;
}

} // namespace

void PortSetPenPatternIndex(int16_t index)
{
    DrawPort* port = CurrentPort();
    if (!port || index == port->penPattern.index)
        return;
    if (index != 0) {
        SetPatternFromIndex(&port->penPattern, index);
        return;
    }
    port->penPattern.kind = kPatternBits;
    port->penPattern.index = 0;
    if (port->dc)
        SelectObject(port->dc, GetStockObject(NULL_PEN));
    DeleteGdiObject(port->penPattern.gdiObject);
    port->penPattern.gdiObject = 0;
}

void PortSetFillPatternIndex(int16_t index)
{
    DrawPort* port = CurrentPort();
    if (!port || index == port->fillPattern.index)
        return;
    if (port->fillPattern.index == 0)
        port->fillPattern.gdiObject = 0;
    if (index != 0) {
        SetPatternFromIndex(&port->fillPattern, index);
        return;
    }
    port->fillPattern.kind = kPatternBits;
    port->fillPattern.index = 0;
    if (port->dc)
        SelectObject(port->dc, NullPortBrush());
    DeleteGdiObject(port->fillPattern.gdiObject);
    port->fillPattern.gdiObject = 0;
}

void PortSetTextScale(Fixed sx, Fixed sy)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    int16_t nh = 0, nv = 0;
    uint16_t dh = 1, dv = 1;
    FixedToFraction(sx, &nh, &dh);
    FixedToFraction(sy, &nv, &dv);
    port->textScaleNumer[0] = nh;
    port->textScaleNumer[1] = nv;
    port->textScaleDenom[0] = static_cast<int16_t>(dh);
    port->textScaleDenom[1] = static_cast<int16_t>(dv);
}

void PortSetFillRule(int16_t rule)
{
    if (DrawPort* port = CurrentPort())
        port->fillRule = rule;
}

void PortSetAuxLong(int32_t value)
{
    if (DrawPort* port = CurrentPort())
        port->auxLong = value;
}

void PortNullQuery1()
{
}

void PortNullQuery2()
{
}

void PortSetLineCap(int16_t cap)
{
    if (DrawPort* port = CurrentPort())
        port->lineCap = cap;
}

void PortSetLineJoin(int16_t join)
{
    if (DrawPort* port = CurrentPort())
        port->lineJoin = join;
}

void PortMakePen(PortPattern* pattern, const Fixed* width, const Fixed* height, const ColorStruct* fore,
                 const ColorStruct* back)
{
    DrawPort* port = CurrentPort();
    if (!port || !pattern || !width || !height || !fore || !back)
        return;
    Fixed w = *width;
    Fixed h = *height;
    uint16_t old = pattern->gdiObject;
    int style = PS_INSIDEFRAME;
    if (pattern->index == 0 || (w == 0 && h == 0))
        style = PS_NULL;
    int16_t n = DocLengthToWindowH(w);
    if (n == 0 && w != 0)
        n = 1;
    if (n == 0)
        style = PS_NULL;

    RGBColor colour = fore->rgb;
    if ((pattern->kind & kPatternTint) && InPaintEditing()) {
        pattern->index = kPatternGivenBits;
        pattern->kind = kPatternBits;
    } else if (pattern->kind & kPatternTint) {
        colour = MixTint(fore->rgb, back->rgb, pattern->index - kFirstTint);
    } else {
        bool useBack = (pattern->kind & kPatternSolidBack) != 0;
        colour = useBack ? back->rgb : fore->rgb;
        // A 1-bit map's DC sets a bit where white is drawn, while the port
        // keeps its colours as the map shows them (ink black): pens of every
        // width draw the complement.
        if (port->portType == 2)
            colour = {static_cast<uint16_t>(~colour.red), static_cast<uint16_t>(~colour.green),
                      static_cast<uint16_t>(~colour.blue)};
    }

    HPEN pen = CreatePen(style, n, ColorRefOf(colour));
    if (!pen)
        return;
    pattern->gdiObject = pen;
    if (pen > 1 && port->dc)
        SelectObject(port->dc, pen);
    if (old != pen)
        DeleteGdiObject(old);
}

void PortMakeBrush(PortPattern* pattern, const ColorStruct* fore, const ColorStruct* back)
{
    DrawPort* port = CurrentPort();
    if (!port || !pattern || !fore || !back)
        return;
    if (port->fillPattern.index == 0)
        port->fillPattern.gdiObject = 0;
    uint16_t old = pattern->gdiObject;
    pattern->gdiObject = 0;

    HBRUSH brush = 0;
    if (pattern->index == 0) {
        brush = NullPortBrush();
    } else if ((pattern->kind & kPatternTint) && !InPaintEditing()) {
        brush = CreateColorBrush(MixTint(fore->rgb, back->rgb, pattern->index - kFirstTint));
    } else if ((pattern->kind & (kPatternSolidFore | kPatternSolidBack)) && port->portType != 2) {
        brush = CreateColorBrush((pattern->kind & kPatternSolidBack) ? back->rgb : fore->rgb);
    } else {
        uint8_t bits[8];
        std::memcpy(bits, pattern->bits, 8);
        brush = MakePatternBrush(bits);
    }
    if (!brush) {
        pattern->gdiObject = old;
        return;
    }

    UnrealizeObject(brush);
    POINT origin{port->brushOriginX, port->brushOriginY};
    HWND window = static_cast<HWND>(GetAppGlobalShort(kVarActiveDocWindow));
    if (window)
        ClientToScreen(window, &origin);
    int x = origin.x % 8;
    int y = origin.y % 8;
    if (x < 0)
        x += 8;
    if (y < 0)
        y += 8;
    if (port->dc) {
        if (GetAppGlobalShort(kVarPresentationDC) == 0)
            SetBrushOrg(port->dc, x, y);
        SelectObject(port->dc, brush);
    }
    pattern->gdiObject = brush;
    if (old != brush && old != NullPortBrush())
        DeleteGdiObject(old);
}

void PreparePenAndFill()
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    const PortProcTable& t = Procs();
    Fixed width = port->penWidth;
    Fixed height = port->penHeight;
    ColorStruct fore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    t.makePen(&port->penPattern, &width, &height, &fore, &back);
    fore = LoadPortField<ColorStruct>(&port->foreColor);
    back = LoadPortField<ColorStruct>(&port->backColor);
    t.makeBrush(&port->fillPattern, &fore, &back);
}

void GetPatternBits(uint8_t* out, int16_t index)
{
    if (out)
        CopyPatternBits(out, index);
}

void PortDrawBits(const PaintObjectData* image, const RECT* source, const RECT* dest, int16_t mode)
{
    Procs().drawBitmap(image, source, dest, mode);
}
