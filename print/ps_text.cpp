// Text in PostScript output.
#include "print/ps_text.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/memory.h"
#include "document/font_table.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/system_font_list.h"
#include "paint/paint_object_data.h"
#include "print/output_writers.h"
#include "print/ps_fonts.h"
#include "print/ps_fonts_atm.h"
#include "print/ps_graphics_state.h"
#include "print/ps_port.h"
#include "print/ps_truetype.h"
#include "print/ps_writer.h"
#include "render/draw_port.h"
#include "render/mac_primitives_text.h"
#include "render/object_draw_table.h"
#include "render/port_text_state.h"
#include "render/view_mapping.h"
#include "shapes/kinds/style_registry.h"
#include "text/text_measure.h"
#include "text/text_object_data.h"
#include "text/text_record.h"
#include "text/text_runs.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/gdi_transfer.h"

namespace {

constexpr int16_t kTrueTypeFontType = 4;
constexpr int32_t kAppGlobalRenderTarget = 227; // the text engine draws for the font scan and PostScript
constexpr int16_t kRawPostScriptText = 35;
constexpr Fixed kNoSpacing = -99999; // a spacing no text uses: the next text writes its own
constexpr int16_t kVerbFillWithPen = 8;
constexpr int16_t kVerbFillAndFrame = 3;
constexpr uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

LongPt Window(const LongPt& document)
{
    LongPt out;
    LongPtToFixedPoint(&out, &document);
    return out;
}

Fixed RatioOr1(int16_t numerator, int16_t denominator)
{
    if (numerator == 0 || denominator == 0)
        return kFixedOne;
    return FixRatio(numerator, denominator);
}

int16_t WholeDegrees(Fixed angle)
{
    return static_cast<int16_t>(FixRound(angle));
}

void WriteRotation(const LongPt* centre, Fixed angle)
{
    LongPt c = Window(*centre);
    PSWriteRotateBegin(c.h, c.v, WholeDegrees(angle));
}

HFONT SelectedFont(HDC dc)
{
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, font);
    return static_cast<HFONT>(font);
}

// The DC text is measured and glyphs are read on.
HDC MeasuringDC()
{
    if (HDC dc = PSMeasureDC())
        return dc;
    return PSGlyphDC();
}

int16_t CountSpaces(const char* chars, int16_t count)
{
    int16_t spaces = 0;
    for (int16_t i = 0; i < count; ++i)
        spaces += chars[i] == ' ';
    return spaces;
}

void WriteFontSelection(int16_t font, int16_t size, int16_t face, Fixed sx, Fixed sy)
{
    PSGraphicsStateCache* cache = PSGraphicsState();
    bool scaled = sx != kFixedOne || sy != kFixedOne;
    if (size == cache->textSize && font == cache->textFont && face == cache->textFace && !scaled)
        return;
    if (size != cache->textSize) {
        PSWriteShort(size);
        PSWriteLine("fts");
        cache->textSize = size;
    }
    cache->textFont = font;
    cache->textFace = face;
    char name[kPSFontNameSize];
    PSFontName(font, face, name);
    PSWriteNameLiteral(name, static_cast<int16_t>(std::strlen(name)));
    if (face & kFaceOutline)
        WriteOutput("mo ", 3);
    else if (face & kFaceShadow)
        WriteOutput("ms ", 3);
    if (scaled) {
        cache->textFont = -1; // a scaled font is selected again next time
        PSWriteFixed(sx);
        PSWriteFixed(sy);
        PSWriteLine("mf");
    } else {
        PSWriteLine("sf");
    }
}

void WriteTextLines(int16_t face)
{
    int16_t lines = static_cast<int16_t>(((face & kFaceUnderline) ? 1 : 0) | ((face & kFaceStrike) ? 2 : 0));
    if (!lines)
        return;
    PSWriteShort(lines);
    PSWriteLine("xe");
}

bool DoubleByteTrueType()
{
    DrawPort* port = CurrentPort();
    if (!port || !(port->textFlags & kFontDoubleByte) || !port->dc)
        return false;
    TEXTMETRIC metrics{};
    return GetTextMetrics(port->dc, &metrics) && (metrics.tmPitchAndFamily & TMPF_TRUETYPE);
}

// The path writer of glyph outlines: pieces in window coordinates about an
// origin.
struct GlyphPath {
    LongPt origin; // window coordinates
    int16_t contour;
};

int16_t WriteGlyphPiece(int16_t contour, const GlyphSegment* segment, void* data)
{
    auto* path = static_cast<GlyphPath*>(data);
    auto h = [&](const LongPt& p) { return path->origin.h + p.h; };
    auto v = [&](const LongPt& p) { return path->origin.v + p.v; };
    if (contour != path->contour) {
        if (path->contour != -1)
            PSWriteLine("cp");
        path->contour = contour;
        PSWriteMoveTo(h(segment->start), v(segment->start));
    }
    bool straight = std::memcmp(&segment->control1, &segment->start, sizeof(LongPt)) == 0
                    && std::memcmp(&segment->control2, &segment->end, sizeof(LongPt)) == 0;
    if (straight) {
        PSWriteLineTo(h(segment->end), v(segment->end));
        return 0;
    }
    for (const LongPt* p : {&segment->control1, &segment->control2, &segment->end}) {
        PSWriteFixed(h(*p));
        PSWriteFixed(v(*p));
    }
    PSWriteLine("ct");
    if (DrawPort* port = CurrentPort())
        port->penLocation = LongPt{v(segment->end), h(segment->end)};
    return 0;
}

// One glyph's outline at origin, painted by the verb; false when it could
// not be read.
bool PaintGlyph(const char* character, Fixed sx, Fixed sy, const LongPt& origin, int16_t verb)
{
    GlyphPath path{origin, -1};
    int16_t answer = GetGlyphSegments(character, sx, sy, WriteGlyphPiece, &path);
    if (answer < 0)
        return false;
    if (path.contour != -1)
        PSWritePaintOp(verb, 1);
    return true;
}

void WriteOutlineLine(const LongPt& start, const LongPt& end, Fixed offset, Fixed thickness)
{
    PSWritePenSize(thickness, thickness);
    PSWriteMoveTo(start.h, start.v + offset);
    PSWriteLineTo(end.h, start.v + offset);
    PSWriteLine("ds");
}

void WriteDoubleByteText(const LongPt* at, int16_t count, const char* chars, int16_t size, int16_t face, Fixed sx,
                         Fixed sy, Fixed angle, const LongPt* centre)
{
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    bool rotated = angle != 0 && centre;
    if (rotated)
        WriteRotation(centre, angle);
    int16_t verb = kVerbFillWithPen;
    bool effect = (face & (kFaceOutline | kFaceShadow)) != 0;
    if (effect) {
        port->penWidth = port->penHeight = 0x2000;
        PortPattern fill = LoadPortField<PortPattern>(&port->fillPattern);
        std::memset(fill.bits, 0xFF, sizeof fill.bits);
        fill.index = kPatternGivenBits;
        fill.kind = kPatternSolidFore;
        StorePortField(&port->fillPattern, fill);
        ColorStruct white;
        RGBColor rgb{0xFFFF, 0xFFFF, 0xFFFF};
        ColorSpecFromRGB(&rgb, &white);
        StorePortField(&port->backColor, white);
        verb |= 2;
    }
    PSPrepareVerb(verb);

    HDC dc = PSGlyphDC();
    HFONT portFont = port->dc ? SelectedFont(port->dc) : 0;
    LOGFONT logFont{};
    OUTLINETEXTMETRIC metrics{};
    bool haveMetrics = false;
    if (portFont && GetObject(portFont, sizeof logFont, &logFont) == sizeof logFont) {
        if (dc)
            SelectObject(dc, portFont);
        haveMetrics = dc && ReadOutlineMetrics(dc, &metrics);
    }
    int16_t em = haveMetrics && metrics.otmEMSquare > 0 && metrics.otmEMSquare < 0x8000
                     ? static_cast<int16_t>(metrics.otmEMSquare)
                     : static_cast<int16_t>(std::abs(logFont.lfHeight));
    HFONT kept = dc ? SelectedFont(dc) : 0;
    logFont.lfHeight = static_cast<int16_t>(-em);
    logFont.lfWidth = 0;
    HFONT emFont = em > 0 ? CreateFontIndirect(&logFont) : 0;
    if (emFont && dc) {
        SelectObject(dc, emFont);
        // The line positions in font units, as the em-sized font gives them.
        haveMetrics = ReadOutlineMetrics(dc, &metrics);
    }
    Fixed gx = em > 0 ? FixMul(sx, FixRatio(size, em)) : 0;
    Fixed gy = em > 0 ? -FixMul(sy, FixRatio(size, em)) : 0;

    PSWriteLine("T sa");
    LongPt start = Window(*at);
    LongPt origin = start;
    Fixed shadow = static_cast<Fixed>(GetTextEffectWidth(0)) << 15; // half the effect width
    for (int16_t i = 0; i < count && emFont;) {
        int16_t bytes = (i + 1 < count && IsSjisLeadByte(static_cast<uint8_t>(chars[i]))) ? 2 : 1;
        uint8_t first = static_cast<uint8_t>(chars[i]);
        if (bytes == 2 || first > 32) {
            if (face & kFaceShadow) {
                LongPt offset{origin.v + shadow, origin.h + shadow};
                if (!PaintGlyph(chars + i, gx, gy, offset, kVerbFillWithPen))
                    break;
            }
            if (!PaintGlyph(chars + i, gx, gy, origin, effect ? kVerbFillAndFrame : kVerbFillWithPen))
                break;
        }
        origin.h += procs->textWidth(bytes, chars + i);
        i = static_cast<int16_t>(i + bytes);
    }
    PSWriteLine("F sa");

    if (haveMetrics && (face & (kFaceUnderline | kFaceStrike))) {
        Fixed scale = FixRatio(size, em);
        PSWriteLine("2 lc");
        if (face & kFaceUnderline)
            WriteOutlineLine(start, origin, -metrics.otmsUnderscorePosition * scale,
                             metrics.otmsUnderscoreSize * scale);
        if (face & kFaceStrike)
            WriteOutlineLine(start, origin, -metrics.otmsStrikeoutPosition * scale,
                             static_cast<int32_t>(metrics.otmsStrikeoutSize) * scale);
        PSWriteShort(PSGraphicsState()->lineCap);
        PSWriteLine("lc");
    }
    if (dc && kept)
        SelectObject(dc, kept);
    if (emFont)
        DeleteObject(emFont);
    if (rotated)
        PSWriteRotateEnd();
}

void ResetTextCache(int16_t value, Fixed spacing)
{
    PSGraphicsStateCache* cache = PSGraphicsState();
    cache->textFont = cache->textSize = cache->textFace = value;
    cache->letterSpacing = cache->wordSpacing = spacing;
}

} // namespace

uint8_t PSFontIsPrintable(int16_t font, int16_t face)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return 0;
    uint8_t counted[kMappedFontNameSize] = {};
    GetFontName(font, counted);
    LOGFONT logFont{};
    HFONT selected = port->dc ? SelectedFont(port->dc) : 0;
    bool haveLogFont = selected && GetObject(selected, sizeof logFont, &logFont) == sizeof logFont;
    if (haveLogFont && ATMIsUp() && ATMFontAvailable(&logFont))
        return 1;
    TEXTMETRIC metrics{};
    if (GetFontTypeByName(reinterpret_cast<char*>(counted)) == kTrueTypeFontType && port->dc
        && GetTextMetrics(port->dc, &metrics) && (metrics.tmPitchAndFamily & TMPF_TRUETYPE))
        return 1;
    int16_t symbol = 0;
    return MapFontName(counted, face, &symbol) ? 1 : 0;
}

void PSWriteText(const LongPt* at, int16_t count, const char* chars, int16_t font, int16_t size, int16_t face,
                 Fixed sx, Fixed sy, Fixed letter, Fixed word, int16_t spaces, Fixed width, Fixed angle,
                 const LongPt* centre)
{
    if (!at || !chars || count <= 0)
        return;
    if (DoubleByteTrueType()) {
        WriteDoubleByteText(at, count, chars, size, face, sx, sy, angle, centre);
        return;
    }
    PSPrepareVerb(1);
    bool rotated = angle != 0 && centre;
    if (rotated)
        WriteRotation(centre, angle);
    LongPt w = Window(*at);
    PSWriteMoveTo(w.h, w.v);
    PSWriteLine("tb");
    WriteFontSelection(font, size, face, sx, sy);
    if (count == 1) {
        PSWriteString(chars, 1, 0);
        PSWriteLine("ts");
    } else {
        PSGraphicsStateCache* cache = PSGraphicsState();
        if (word != cache->wordSpacing || letter != cache->letterSpacing) {
            PSWriteFixed(word);
            PSWriteFixed(letter);
            PSWriteLine("ta");
            cache->wordSpacing = word;
            cache->letterSpacing = letter;
        }
        PSWriteString(chars, count, 0);
        PSWriteShort(count);
        PSWriteShort(spaces);
        PSWriteFixed(width);
        PSWriteLine("tf");
    }
    WriteTextLines(face);
    PSWriteLine("te");
    if (rotated)
        PSWriteRotateEnd();
}

Fixed PSTextWidth(int16_t count, const char* chars)
{
    DrawPort* port = CurrentPort();
    HDC dc = MeasuringDC();
    if (!port || !dc || !chars || count <= 0)
        return 0;
    HFONT font = port->dc ? SelectedFont(port->dc) : 0;
    HFONT kept = SelectedFont(dc);
    if (font)
        SelectObject(dc, font);
    Fixed width = static_cast<Fixed>(LOWORD(GetTextExtent(dc, chars, count))) << 16;
    int16_t perChar = 0;
    if (port->textFace & kFaceOutline)
        perChar = 2;
    if (port->textFace & kFaceShadow)
        perChar = static_cast<int16_t>(GetTextEffectWidth(0) + 1);
    if (perChar) {
        bool doubleByte = (port->textFlags & kFontDoubleByte) != 0;
        for (int16_t i = 0; i < count; ++i) {
            if (doubleByte && i + 1 < count && IsSjisLeadByte(static_cast<uint8_t>(chars[i]))) {
                width += static_cast<Fixed>(perChar) << 16;
                ++i;
                continue;
            }
            if (chars[i] != ' ')
                width += static_cast<Fixed>(perChar) << 16;
        }
    }
    SelectObject(dc, kept);
    return width;
}

void PSDrawText(Fixed angle, const LongPt* centre, const LongPt* at, int16_t count, const char* chars)
{
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (!port || !procs || !at || !chars || count <= 0)
        return;
    LongPt point = *at;
    Fixed width;
    if (port->textFlags & kFontVertical) {
        width = PSTextWidth(count, chars);
    } else {
        int32_t numerator = static_cast<uint16_t>(port->textScaleNumer[0])
                            | static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(port->textScaleNumer[1])) << 16);
        int32_t denominator = static_cast<uint16_t>(port->textScaleDenom[0])
                              | static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(port->textScaleDenom[1])) << 16);
        SetTextStyleScaled(port->textSize, port->textFont, port->textFace, numerator, denominator);
        port = CurrentPort();
        width = PSTextWidth(count, chars);
        PortFontMetricsRecord metrics{};
        procs->fontMetrics(&metrics);
        switch (port->textAlign) {
        case 1: point.h -= width / 2; break;
        case 11: point.h -= width / 2; point.v += metrics.ascent; break;
        case 9:
        case 10: point.v += metrics.ascent; break;
        default: break;
        }
    }
    procs->moveTo(&point);
    procs->setPenPatternBits(kSolidPattern);
    port = CurrentPort();
    PSGraphicsStateCache* cache = PSGraphicsState();
    cache->textFont = cache->textSize = cache->textFace = -1;
    if (PSFontIsPrintable(port->textFont, port->textFace)) {
        Fixed sx = RatioOr1(port->textScaleNumer[0], port->textScaleDenom[0]);
        Fixed sy = RatioOr1(port->textScaleNumer[1], port->textScaleDenom[1]);
        PSWriteText(&point, count, chars, port->textFont, port->textSize, port->textFace, sx, sy, 0, 0, 0, width,
                    angle, centre);
        return;
    }
    bool rotated = angle != 0 && centre;
    if (rotated)
        WriteRotation(centre, angle);
    PSWriteRasterText(&point, count, chars, width);
    if (rotated)
        PSWriteRotateEnd();
}

void PSDrawTextAtPen(int16_t count, const char* chars)
{
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (!port || !procs)
        return;
    LongPt pen = LoadPortField<LongPt>(&port->penLocation);
    procs->drawText(0, nullptr, &pen, count, chars);
}

void PSDrawTextLine(int16_t count, const char* chars, StyleRunWalker* walker, TextLayoutState* state)
{
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (!port || !procs || !chars || !walker || !walker->style || !state || count <= 0)
        return;
    const TextStyle* style = walker->style;
    Fixed sx = RatioOr1(walker->numeratorH, walker->denominatorH);
    Fixed sy = RatioOr1(walker->numeratorV, walker->denominatorV);
    // The extras of every character and every blank, as the layout gave them;
    // "tf" spreads what the printer's font differs by over the characters.
    bool limited = walker->extrasLimited != 0;
    Fixed letter = walker->tracking + (limited ? 0 : walker->charExtra);
    Fixed word = limited ? 0 : walker->spaceExtra;
    Fixed width = TEMeasureText(chars, count, walker);

    // Only the last line of a text whose line end falls in the run is drawn,
    // without its return; a tab leader's lone space draws nothing.
    int16_t shown = count;
    bool draw = true;
    if (state->drawingFlags & kDrawLineEndInRun) {
        draw = state->lineCount - 1 == walker->lineIndex;
        if (shown > 0 && chars[shown - 1] == 13)
            --shown;
    }
    if ((state->drawingFlags & kDrawTabLeader) && count == 1 && chars[0] == ' ')
        draw = false;
    LongPt pen = LoadPortField<LongPt>(&port->penLocation);
    if (draw && shown > 0) {
        procs->setPenPatternBits(kSolidPattern);
        ColorStruct fore;
        if (style->namedColor == 0 || GetNamedColorEntry(style->namedColor, reinterpret_cast<uint8_t*>(&fore)) != 1) {
            RGBColor rgb = style->color;
            ColorSpecFromRGB(&rgb, &fore);
        }
        procs->setForeColor(&fore);
        if (PSFontIsPrintable(style->font, style->face))
            PSWriteText(&pen, shown, chars, style->font, style->size, style->face, sx, sy, letter, word,
                        CountSpaces(chars, shown), width, 0, nullptr);
        else
            PSWriteRasterText(&pen, shown, chars, width);
    }
    pen.h += width;
    procs->moveTo(&pen);
}

Fixed PSMeasureText(const TextRangeRecord* range)
{
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    PortProcTable* replaced = procs ? procs->link : nullptr;
    HDC dc = MeasuringDC();
    if (!port || !replaced || !replaced->measureText || !dc)
        return 0;
    HDC portDC = port->dc;
    HFONT font = portDC ? SelectedFont(portDC) : 0;
    HFONT kept = SelectedFont(dc);
    if (font)
        SelectObject(dc, font);
    port->dc = dc;
    Fixed width = replaced->measureText(range);
    port = CurrentPort();
    port->dc = portDC;
    SelectObject(dc, kept);
    return width;
}

void PSWriteRasterText(const LongPt* at, int16_t count, const char* chars, Fixed width)
{
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (!port || !procs || !at || !chars || count <= 0 || !port->dc)
        return;
    HFONT font = SelectedFont(port->dc);
    TEXTMETRIC metrics{};
    HDC dc = CreateCompatibleDC(0);
    if (!dc)
        return;
    HGDIOBJ keptFont = SelectObject(dc, font);
    GetTextMetrics(dc, &metrics);
    bool vertical = (port->textFlags & kFontVertical) != 0;
    int32_t along = FixRound(width) + 1;
    int32_t across = metrics.tmAscent + metrics.tmDescent;
    int32_t w = vertical ? across : along, h = vertical ? along : across;
    if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) {
        SelectObject(dc, keptFont);
        DeleteDC(dc);
        return;
    }
    // Left, top: above the baseline, or to the left of a vertical run's axis.
    LongRect rect;
    rect.left = vertical ? at->h - (static_cast<Fixed>(metrics.tmDescent) << 16) : at->h;
    rect.top = vertical ? at->v : at->v - (static_cast<Fixed>(metrics.tmAscent) << 16);
    rect.right = rect.left + (static_cast<Fixed>(w) << 16);
    rect.bottom = rect.top + (static_cast<Fixed>(h) << 16);

    HBITMAP bitmap = CreateBitmap(w, h, 1, 1, nullptr);
    if (!bitmap) {
        SelectObject(dc, keptFont);
        DeleteDC(dc);
        return;
    }
    HGDIOBJ keptBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, vertical ? TA_BASELINE : TA_TOP);
    TextOut(dc, vertical ? metrics.tmDescent : 0, 0, chars, count);

    int32_t rowBytes = static_cast<int32_t>(PaintRowBytes(w, 1));
    int32_t bitsOffset = static_cast<int32_t>(kPaintColorTableOffset + 2 * sizeof(RGBQUAD));
    Handle block = NewHandleCore(bitsOffset + rowBytes * h, 0);
    if (block) {
        auto* image = static_cast<PaintObjectData*>(HLock(block));
        // Rows are cleared whole: GetDIBits sets only the pixels, and the mask
        // is written with its rows' padding.
        std::memset(image, 0, static_cast<size_t>(bitsOffset + rowBytes * h));
        image->bitsOffset = static_cast<uint32_t>(bitsOffset);
        image->rowBytes = static_cast<uint16_t>(rowBytes);
        image->colorCount = 2;
        image->info.biSize = sizeof(BITMAPINFOHEADER);
        image->info.biWidth = w;
        image->info.biHeight = h;
        image->info.biPlanes = 1;
        image->info.biBitCount = 1;
        image->info.biClrUsed = 2;
        // A set bit is a dark pixel: entry 1 black.
        auto* table = reinterpret_cast<RGBQUAD*>(PaintColorTable(image));
        table[0] = RGBQUAD{255, 255, 255, 0};
        table[1] = RGBQUAD{0, 0, 0, 0};
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[2];
        } info{image->info, {table[0], table[1]}};
        if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), PaintBits(image), reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS) == h) {
            // The platform answers with its own table; a set bit must be a
            // dark pixel.
            const RGBQUAD& zero = info.colors[0];
            if (zero.rgbRed + zero.rgbGreen + zero.rgbBlue < info.colors[1].rgbRed + info.colors[1].rgbGreen
                                                                + info.colors[1].rgbBlue) {
                uint8_t* bits = PaintBits(image);
                for (int32_t i = 0; i < rowBytes * h; ++i)
                    bits[i] = static_cast<uint8_t>(~bits[i]);
            }
            ColorStruct white;
            RGBColor rgb{0xFFFF, 0xFFFF, 0xFFFF};
            ColorSpecFromRGB(&rgb, &white);
            StorePortField(&port->backColor, white);
            procs->drawPixMap(2, &rect, image);
        }
        DisposeHandle(block);
    }
    SelectObject(dc, keptBitmap);
    DeleteObject(bitmap);
    SelectObject(dc, keptFont);
    DeleteDC(dc);
}

int32_t PSDrawTextObject(int16_t verb, int16_t object)
{
    ObjectDrawTable* replaced = PSReplacedObjectDrawProcs();
    auto* head = static_cast<TextAttributes*>(GetObjectDataPtr(object));
    if (!replaced || !head)
        return 0;
    TextAttributes kept;
    std::memcpy(&kept, head, sizeof kept);
    int16_t rotation = static_cast<int16_t>(kept.rotation % 360);
    int16_t flip = kept.transformKind;
    TextAttributes changed = kept;
    if (flip != kRawPostScriptText)
        changed.transformKind = 0;
    changed.rotation = 0;
    std::memcpy(head, &changed, sizeof changed);

    ResetTextCache(0, kNoSpacing);
    LongRect bounds{};
    GetObjectLongRect(&bounds, object);
    LongRect window;
    LongRectToFixedRect(&bounds, &window);
    bool flipped = flip == 1 || flip == 2;
    if (rotation != 0) {
        Fixed h = window.left + (window.right - window.left) / 2;
        Fixed v = window.top + (window.bottom - window.top) / 2;
        PSWriteRotateBegin(h, v, static_cast<int16_t>(-rotation));
    } else if (flipped) {
        PSWriteRotateBegin(0, 0, 0);
    }
    if (flip == 1) {
        PSWriteTranslate(window.left + window.right, 0);
        PSWriteScale(-kFixedOne, kFixedOne);
    } else if (flip == 2) {
        PSWriteTranslate(0, window.top + window.bottom);
        PSWriteScale(kFixedOne, -kFixedOne);
    }
    SetAppGlobalShort(kAppGlobalRenderTarget, 1);
    int32_t answer = ObjectDrawSlot(replaced, kDrawSlotText)(verb, object);
    SetAppGlobalShort(kAppGlobalRenderTarget, 0);

    head = static_cast<TextAttributes*>(GetObjectDataPtr(object));
    if (head)
        std::memcpy(head, &kept, sizeof kept);
    if (flip == kRawPostScriptText)
        PSNewLine();
    if (rotation != 0 || flipped)
        PSWriteRotateEnd();
    return answer;
}
