// Text at document points on the current port: measuring, outline and shadow
// effects drawn glyph by glyph, and extra spacing gathered until it makes whole
// pixels.
#include "render/gdi_text_procs.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/cordic.h"
#include "core/fract.h"
#include "render/draw_port.h"
#include "render/mac_primitives_pen.h"
#include "render/port_rotation.h"
#include "render/port_text_state.h"
#include "render/state_procs.h"
#include "render/view_mapping.h"
#include "text/text_record.h"
#include "text/text_runs.h"
#include "shapes/kinds/arc_geometry.h"
#include "render/gdi_shape_frame.h"
#include "win/gdi.h"
#include "win/system.h"

namespace {

// The run accumulator and the pending gap of PortDrawTextRun, kept across the
// runs of one line.
Fixed gRunExtra = 0;
bool gGapPending = false;
POINT gGapPosition = {0, 0};
Fixed gGapExtra = 0;

constexpr COLORREF kWhite = 0x00FFFFFF;

Fixed GetFixedGlobal(int32_t index)
{
    int32_t value = 0;
    AccessAppGlobal(index, &value, kAppGlobalGet);
    return value;
}

bool IsBlank(char c)
{
    return c == ' ';
}

// A lead byte of the double-byte character set the program's double-byte
// fonts use (Shift-JIS).
bool IsLeadByte(BYTE b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Bytes of the glyph at text[i]: a lead byte and its follower in double-byte
// text, else one.
int32_t GlyphBytes(const DrawPort* port, const char* text, int32_t i, int32_t end)
{
    if ((port->textFlags & 2) && i + 1 < end && IsLeadByte(static_cast<BYTE>(text[i])))
        return 2;
    return 1;
}

int16_t WindowsVersion()
{
    DWORD v = GetVersion();
    return static_cast<int16_t>(((v & 0xFF) << 8) | ((v >> 8) & 0xFF));
}

int16_t ScaledTextSize(const DrawPort* port, int16_t vertical)
{
    int16_t size = port->textSize;
    int16_t n = port->textScaleNumer[vertical ? 1 : 0];
    int16_t d = port->textScaleDenom[vertical ? 1 : 0];
    bool scaled = port->textScaleNumer[0] != port->textScaleDenom[0]
                  || port->textScaleNumer[1] != port->textScaleDenom[1];
    if (scaled && d != 0)
        size = static_cast<int16_t>((2 * static_cast<int32_t>(size) * n + d) / (2 * d));
    return size;
}

// Extra width an effect adds to each non-blank glyph.
int16_t EffectAdvance(const DrawPort* port)
{
    if (port->textFace & kFaceShadow)
        return static_cast<int16_t>(GetTextEffectWidth(0) + 1);
    if (port->textFace & kFaceOutline)
        return 2;
    return 0;
}

// Selects the port's font at the view size; the port keeps its document size.
void SelectViewFont(DrawPort* port)
{
    int16_t size = port->textSize;
    int32_t numer = static_cast<uint16_t>(port->textScaleNumer[0])
                    | (static_cast<int32_t>(port->textScaleNumer[1]) << 16);
    int32_t denom = static_cast<uint16_t>(port->textScaleDenom[0])
                    | (static_cast<int32_t>(port->textScaleDenom[1]) << 16);
    SetTextStyleScaled(DocLengthToWindowV(static_cast<Fixed>(size) << 16), port->textFont,
                       port->textFace, numer, denom);
    CurrentPort()->textSize = size;
}

int32_t TextExtentWith(HDC dc, HFONT font, const char* text, int32_t count)
{
    if (count <= 0)
        return 0;
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    int32_t w = LOWORD(GetTextExtent(dc, text, count));
    if (old)
        SelectObject(dc, old);
    return w;
}

// The font to measure with: the unrotated twin of a rotated font.
HFONT MeasuringFont(const DrawPort* port)
{
    return port->fontEscapement != 0 ? port->unrotatedFont : 0;
}

POINT CurrentPosition(HDC dc)
{
    DWORD p = GetCurrentPosition(dc);
    return POINT{static_cast<int16_t>(LOWORD(p)), static_cast<int16_t>(HIWORD(p))};
}

// Moves the DC's pen by a window vector; under rotation the vector turns with
// the port and the rotated pen keeps the fraction.
void MovePenBy(int16_t dx, int16_t dy)
{
    DrawPort* port = CurrentPort();
    HDC dc = port->dc;
    if (!dc)
        return;
    if (port->rotationOn) {
        LongPt d = {static_cast<Fixed>(dy) << 16, static_cast<Fixed>(dx) << 16};
        RotateVector(&d);
        DocumentPen().h += d.h;
        DocumentPen().v += d.v;
        MoveTo(dc, RoundFixedToPixel(DocumentPen().h), RoundFixedToPixel(DocumentPen().v));
        return;
    }
    POINT p = CurrentPosition(dc);
    MoveTo(dc, p.x + dx, p.y + dy);
}

// Moves the rotated pen along the text by a width in pixels.
void AdvanceRotatedPen(int32_t width)
{
    DrawPort* port = CurrentPort();
    Fixed angle = FixDiv(Long2Fix(port->rotation.m02), 10 * kDegreesPerRadian);
    DocumentPen().h += FracMul(static_cast<Fixed>(width) << 16, FracCos(angle));
    DocumentPen().v -= FracMul(static_cast<Fixed>(width) << 16, FracSin(angle));
}

// Under old Windows versions a rotated font's baseline alignment is lost: the
// pen moves up by the ascent and the text is drawn top-aligned instead.
struct BaselineFix {
    bool active = false;
    int16_t ascent = 0;
    UINT align = 0;
};

BaselineFix BeginOldBaselineRule(HDC dc)
{
    BaselineFix fix;
    DrawPort* port = CurrentPort();
    if (!port->rotationOn || !port->unrotatedFont || port->textAlign >= 9 || WindowsVersion() >= 0x030A)
        return fix;
    TEXTMETRIC tm;
    HGDIOBJ old = SelectObject(dc, port->unrotatedFont);
    BOOL ok = GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    if (!ok)
        return fix;
    fix.active = true;
    fix.ascent = tm.tmAscent;
    fix.align = GetTextAlign(dc);
    MovePenBy(0, static_cast<int16_t>(-fix.ascent));
    SetTextAlign(dc, fix.align & ~TA_BASELINE);
    return fix;
}

void EndOldBaselineRule(HDC dc, const BaselineFix& fix)
{
    if (!fix.active)
        return;
    SetTextAlign(dc, fix.align);
    MovePenBy(0, fix.ascent);
}

}  // namespace

int16_t GetTextEffectWidth(int16_t vertical)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return 1;
    int16_t size = ScaledTextSize(port, vertical);
    if (size < 10)
        return 1;
    if (size < 25)
        return 2;
    if (size < 38)
        return 3;
    if (size < 72)
        return 4;
    if (size < 144)
        return 5;
    return static_cast<int16_t>(size / 24);
}

int16_t CountBlanks(const char* text, int32_t offset, int32_t count)
{
    if (!text || offset < 0 || count <= 0)
        return 0;
    int16_t n = 0;
    for (int32_t i = offset; i < offset + count; ++i) {
        if (IsBlank(text[i]))
            ++n;
    }
    return n;
}

int16_t TextOutWithCopy(HDC dc, int16_t x, int16_t y, const char* text, int16_t count)
{
    BOOL done = TextOut(dc, x, y, text, count);
    HDC copy = static_cast<HDC>(GetAppGlobalShort(kAppGlobalCopyDC));
    DrawPort* port = CurrentPort();
    if (!copy || !port)
        return done;
    // The font selected in dc is found by swapping another in for a moment.
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, font);
    HGDIOBJ oldFont = SelectObject(copy, font);
    UINT oldAlign = SetTextAlign(copy, GetTextAlign(dc));
    COLORREF oldColour = SetTextColor(copy, GetTextColor(dc));
    int oldMode = SetBkMode(copy, GetBkMode(dc));
    Fixed fh = GetFixedGlobal(kAppGlobalCopyFactorH), fv = GetFixedGlobal(kAppGlobalCopyFactorV);
    int16_t sx = static_cast<int16_t>(FixRound(FixMul(fh, port->origin.h)) - GetAppGlobalShort(kAppGlobalCopyOffsetX));
    int16_t sy = static_cast<int16_t>(FixRound(FixMul(fv, port->origin.v)) - GetAppGlobalShort(kAppGlobalCopyOffsetY));
    POINT p = CurrentPosition(dc);
    MoveTo(copy, p.x + sx, p.y + sy);
    TextOut(copy, x + sx, y + sy, text, count);
    POINT q = CurrentPosition(copy);
    MoveTo(copy, q.x + sx, q.y + sy);
    SetBkMode(copy, oldMode);
    SetTextColor(copy, oldColour);
    SetTextAlign(copy, oldAlign);
    SelectObject(copy, oldFont);
    return done;
}

// Outline and shadow text, one glyph at a time.

static void DrawEffectGlyph(HDC dc, POINT at, const char* glyph, int16_t bytes, int16_t face)
{
    static const POINT kRing[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const POINT& d : kRing)
        TextOutWithCopy(dc, static_cast<int16_t>(at.x + d.x), static_cast<int16_t>(at.y + d.y), glyph, bytes);
    if (face & kFaceShadow)
        TextOutWithCopy(dc, static_cast<int16_t>(at.x + GetTextEffectWidth(0)),
                        static_cast<int16_t>(at.y + GetTextEffectWidth(1)), glyph, bytes);
    COLORREF colour = SetTextColor(dc, kWhite);
    TextOutWithCopy(dc, at.x, at.y, glyph, bytes);
    SetTextColor(dc, colour);
}

static void EffectTextOut(HDC dc, int16_t x, int16_t y, const char* text, int16_t count)
{
    DrawPort* port = CurrentPort();
    int oldMode = SetBkMode(dc, TRANSPARENT);
    BaselineFix fix = BeginOldBaselineRule(dc);
    UINT align = GetTextAlign(dc);
    // Glyphs are placed one by one; the DC's position follows at the end.
    LongPt pen;
    if (align & TA_UPDATECP) {
        POINT p = port->rotationOn ? POINT{RoundFixedToPixel(DocumentPen().h), RoundFixedToPixel(DocumentPen().v)}
                                   : CurrentPosition(dc);
        pen = LongPt{static_cast<Fixed>(p.y) << 16, static_cast<Fixed>(p.x) << 16};
    } else {
        pen = LongPt{static_cast<Fixed>(y) << 16, static_cast<Fixed>(x) << 16};
    }
    SetTextAlign(dc, align & ~TA_UPDATECP);
    int16_t face = port->textFace;
    int16_t extra = EffectAdvance(port);
    HFONT measure = MeasuringFont(port);
    static const char kBlanks[10] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (int32_t i = 0; i < count;) {
        int16_t bytes = static_cast<int16_t>(GlyphBytes(port, text, i, count));
        POINT at = {RoundFixedToPixel(pen.h), RoundFixedToPixel(pen.v)};
        if (face & (kFaceUnderline | kFaceStrike))
            DrawEffectGlyph(dc, at, kBlanks, bytes, face);
        DrawEffectGlyph(dc, at, text + i, bytes, face);
        int32_t width = TextExtentWith(dc, measure, text + i, bytes) + extra;
        LongPt advance = {0, static_cast<Fixed>(width) << 16};
        if (port->rotationOn)
            RotateVector(&advance);
        pen.h += advance.h;
        pen.v += advance.v;
        i += bytes;
    }
    SetTextAlign(dc, align | TA_UPDATECP);
    MoveTo(dc, RoundFixedToPixel(pen.h), RoundFixedToPixel(pen.v));
    if (port->rotationOn)
        DocumentPen() = LongPt{pen.v, pen.h};
    EndOldBaselineRule(dc, fix);
    SetTextAlign(dc, align);
    SetBkMode(dc, oldMode);
}

void PortTextOut(HDC dc, int16_t x, int16_t y, const char* text, int16_t count)
{
    DrawPort* port = CurrentPort();
    if (!port || !dc || !text || count <= 0)
        return;
    bool rasterRotated = port->rotationOn && (port->textFlags & 1);
    bool handOver = (port->extraSpacing[0] & kExtraSpacingThroughPixMap) != 0;
    bool effects = (port->textFace & (kFaceOutline | kFaceShadow)) != 0;
    if (effects && !handOver && !rasterRotated) {
        EffectTextOut(dc, x, y, text, count);
        return;
    }
    if (!rasterRotated && port->penMode != 10 && !handOver) {
        int oldMode = port->penMode == 1 ? SetBkMode(dc, TRANSPARENT) : 0;
        BaselineFix fix = BeginOldBaselineRule(dc);
        TextOutWithCopy(dc, x, y, text, count);
        EndOldBaselineRule(dc, fix);
        if (port->penMode == 1)
            SetBkMode(dc, oldMode);
        return;
    }
    // Rotated raster fonts, exclusive-or text and text handed to the effect
    // tool go through a rotating offscreen pixel map, from the pen.
    POINT from = (GetTextAlign(dc) & TA_UPDATECP) ? CurrentPosition(dc) : POINT{x, y};
    DrawTextThroughPixMap(dc, static_cast<int32_t>(static_cast<uint16_t>(from.x)) | static_cast<int32_t>(from.y) << 16,
                          text, count);
}

// Widths.

Fixed PortTextWidth(int16_t count, const char* text)
{
    DrawPort* port = CurrentPort();
    if (!port || !port->dc || !text || count <= 0)
        return 0;
    HDC dc = port->dc;
    HGDIOBJ before = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, before);
    SelectViewFont(port);
    port = CurrentPort();
    Fixed w = static_cast<Fixed>(TextExtentWith(dc, MeasuringFont(port), text, count)) << 16;
    int16_t extra = EffectAdvance(port);
    if (extra) {
        for (int32_t i = 0; i < count;) {
            int32_t bytes = GlyphBytes(port, text, i, count);
            if (!IsBlank(text[i]))
                w += static_cast<Fixed>(extra) << 16;
            i += bytes;
        }
    }
    SelectObject(dc, before);
    return w;
}

Fixed PortMeasureText(const TextRangeRecord* range)
{
    DrawPort* port = CurrentPort();
    if (!port || !port->dc || !range || !range->text || range->offset < 0)
        return 0;
    const char* text = range->text;
    int32_t from = range->offset, length = range->length;
    if (port->textFlags & 2) {
        // Whole double-byte characters only.
        if (from > 0 && IsLeadByte(static_cast<BYTE>(text[from - 1]))) {
            ++from;
            --length;
        }
        if (length > 0 && IsLeadByte(static_cast<BYTE>(text[from + length - 1])))
            ++length;
    }
    if (length <= 0)
        return 0;
    HDC dc = port->dc;
    HFONT font = MeasuringFont(port);
    int32_t pixels = 0;
    if (port->textFlags & 4) {
        for (int32_t i = from; i < from + length;) {
            int32_t bytes = GlyphBytes(port, text, i, from + length);
            pixels += TextExtentWith(dc, font, text + i, bytes);
            i += bytes;
        }
    } else {
        pixels = TextExtentWith(dc, font, text + from, length);
    }
    Fixed w = static_cast<Fixed>(pixels) << 16;
    Fixed effect = static_cast<Fixed>(EffectAdvance(port)) << 16;
    Fixed charExtra = GetFixedGlobal(kAppGlobalCharExtra), spaceExtra = GetFixedGlobal(kAppGlobalSpaceExtra);
    for (int32_t i = from; i < from + length;) {
        int32_t bytes = GlyphBytes(port, text, i, from + length);
        if (IsBlank(text[i]))
            w += spaceExtra + range->extra;
        else
            w += charExtra + range->extra + effect;
        i += bytes;
    }
    return w;
}

void PortFontMetrics(PortFontMetricsRecord* out)
{
    DrawPort* port = CurrentPort();
    if (!out)
        return;
    *out = PortFontMetricsRecord{};
    TEXTMETRIC tm;
    if (!port || !port->dc || !GetTextMetrics(port->dc, &tm))
        return;
    Fixed ascent = static_cast<Fixed>(tm.tmAscent) << 16;
    Fixed descent = static_cast<Fixed>(tm.tmDescent) << 16;
    if (port->textFace & kFaceShadow) {
        descent += static_cast<Fixed>(GetTextEffectWidth(1)) << 16;
        ascent += kFixedOne;
    } else if (port->textFace & kFaceOutline) {
        descent += kFixedOne;
        ascent += kFixedOne;
    }
    out->ascent = ascent;
    out->descent = descent;
    out->leading = 0;
    out->widest = static_cast<Fixed>(tm.tmMaxCharWidth) << 16;
}

// Drawing text at document points.

void PortDrawText(Fixed angle, const LongPt* centre, const LongPt* at, int16_t count, const char* text)
{
    DrawPort* port = CurrentPort();
    if (!port || !port->dc || !at || !text || count <= 0)
        return;
    HDC dc = port->dc;
    PreparePenAndFill();
    LongPt where = *at;
    int16_t size = port->textSize;
    bool nominal = (port->textFlags & 4) != 0;
    POINT p = WindowPointOf(&where);
    if (!nominal) {
        SelectViewFont(port);
        Fixed width = LivePortProcs()->textWidth(count, text);
        port = CurrentPort();
        if (port->textAlign == -1)
            p.x = static_cast<int16_t>(p.x - RoundFixedToPixel(width));
        else if (port->textAlign == 1)
            p.x = static_cast<int16_t>(p.x - RoundFixedToPixel(width / 2));
    }
    bool rotated = angle != 0;
    if (rotated) {
        LongPt c = centre ? *centre : where;
        SetPortRotation(angle, &c);
        LivePortProcs()->setRotationOn(1);
        port = CurrentPort();
        LongPt shifted;
        PointToLongPt(p.x, p.y, &shifted);
        RotatePoint(&shifted);
        DocumentPen() = LongPt{DocToWindowFixedV(shifted.v), DocToWindowFixedH(shifted.h)};
        p = POINT{RoundFixedToPixel(DocumentPen().h), RoundFixedToPixel(DocumentPen().v)};
    }
    UINT oldAlign = GetTextAlign(dc);
    if (!nominal) {
        int16_t a = port->textAlign;
        SetTextAlign(dc, a == 9 || a == 10 || a == 11 ? TA_TOP | TA_UPDATECP : TA_BASELINE | TA_UPDATECP);
    }
    MoveTo(dc, p.x, p.y);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    LivePortProcs()->textOut(dc, p.x, p.y, text, count);
    SetBkMode(dc, oldMode);
    port = CurrentPort();
    POINT end = CurrentPosition(dc);
    LongPt pen;
    PointToLongPt(end.x, end.y, &pen);
    if (rotated) {
        UnrotatePoint(&pen);
        LivePortProcs()->setRotationOn(0);
        port = CurrentPort();
    }
    port->penLocation = pen;
    SetTextAlign(dc, oldAlign);
    port->textSize = size;
}

void PortDrawTextAtPen(int16_t count, const char* text)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    LongPt at = port->penLocation;
    LivePortProcs()->drawText(0, nullptr, &at, count, text);
}

// Extra spacing.

void PortResetTextExtra()
{
    gRunExtra = 0;
    gGapPending = false;
}

// Blanks enough to cover a gap of `extra` pixels, 1 to 15.
static int16_t GapBlankCount(const DrawPort* port, Fixed extra)
{
    Fixed blank = port->spaceWidth > 0 ? port->spaceWidth : kFixedOne;
    int32_t n = (FixDiv(extra, blank) + 0xF000) >> 16;
    if (n < 1)
        n = 1;
    if (n > 15)
        n = 15;
    return static_cast<int16_t>(n);
}

// Underlines and strike-throughs continue across a gap: blanks drawn there,
// then the pen goes back.
static void DrawGapBlanks(HDC dc, POINT at, Fixed extra)
{
    static const char kBlanks[15] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    DrawPort* port = CurrentPort();
    POINT back = CurrentPosition(dc);
    MoveTo(dc, at.x, at.y);
    LivePortProcs()->textOut(dc, 0, 0, kBlanks, GapBlankCount(port, extra));
    MoveTo(dc, back.x, back.y);
}

static void DrawCollected(HDC dc, const char* text, int32_t from, int32_t to)
{
    if (to <= from)
        return;
    LivePortProcs()->textOut(dc, 0, 0, text + from, static_cast<int16_t>(to - from));
    DrawPort* port = CurrentPort();
    if (port->rotationOn && port->unrotatedFont) {
        TextRangeRecord range = {text, from, to - from, {}, 0};
        Fixed charExtra = GetFixedGlobal(kAppGlobalCharExtra), spaceExtra = GetFixedGlobal(kAppGlobalSpaceExtra);
        int32_t zero = 0;
        AccessAppGlobal(kAppGlobalCharExtra, &zero, kAppGlobalSet);
        AccessAppGlobal(kAppGlobalSpaceExtra, &zero, kAppGlobalSet);
        Fixed width = LivePortProcs()->measureText(&range);
        AccessAppGlobal(kAppGlobalCharExtra, &charExtra, kAppGlobalSet);
        AccessAppGlobal(kAppGlobalSpaceExtra, &spaceExtra, kAppGlobalSet);
        AdvanceRotatedPen(RoundFixedToPixel(width));
    }
}

static int16_t WholePixels(Fixed x)
{
    return static_cast<int16_t>(x >= 0 ? x >> 16 : -((-x) >> 16));
}

void PortDrawTextRun(const char* text, int16_t count)
{
    DrawPort* port = CurrentPort();
    if (!port || !port->dc || !text || count < 0)
        return;
    HDC dc = port->dc;
    bool lined = (port->textFace & (kFaceUnderline | kFaceStrike)) != 0;
    if (gGapPending) {
        gGapPending = false;
        if (lined)
            DrawGapBlanks(dc, gGapPosition, gGapExtra);
    }
    Fixed charExtra = GetFixedGlobal(kAppGlobalCharExtra), spaceExtra = GetFixedGlobal(kAppGlobalSpaceExtra);
    if (charExtra == 0 && spaceExtra == 0 && !port->rotationOn) {
        LivePortProcs()->textOut(dc, 0, 0, text, count);
        return;
    }
    int32_t from = 0;
    for (int32_t i = 0; i < count;) {
        int32_t bytes = GlyphBytes(CurrentPort(), text, i, count);
        gRunExtra += IsBlank(text[i]) ? spaceExtra : charExtra;
        i += bytes;
        if (gRunExtra < kFixedOne && gRunExtra >= -kFixedOne)
            continue;
        DrawCollected(dc, text, from, i);
        from = i;
        if (gRunExtra > 0 && lined) {
            POINT here = CurrentPosition(dc);
            if (i < count) {
                DrawGapBlanks(dc, here, gRunExtra);
            } else {
                gGapPending = true;
                gGapPosition = here;
                gGapExtra = gRunExtra;
            }
        }
        int16_t whole = WholePixels(gRunExtra);
        MovePenBy(whole, 0);
        gRunExtra -= static_cast<Fixed>(whole) << 16;
    }
    DrawCollected(dc, text, from, count);
    int16_t whole = WholePixels(gRunExtra);
    if (whole) {
        MovePenBy(whole, 0);
        gRunExtra -= static_cast<Fixed>(whole) << 16;
    }
}

void PortDrawTextLine(int16_t count, const char* text, StyleRunWalker* walker, TextLayoutState* state)
{
    DrawPort* port = CurrentPort();
    if (!port || !port->dc || !text || !walker || !state || count < 0)
        return;
    PreparePenAndFill();
    if (!(state->drawingFlags & 0x10)) {
        LivePortProcs()->drawTextRun(text, count);
    } else if (state->lineCount - 1 == walker->lineIndex) {
        int16_t n = count;
        if (n > 0 && text[n - 1] == 13)
            --n;
        LivePortProcs()->drawTextRun(text, n);
    }
    port = CurrentPort();
    POINT p = CurrentPosition(port->dc);
    port->penLocation = LongPt{WindowToDocV(p.y), WindowToDocH(p.x)};
}
