// TrueType fonts downloaded as Type 1 fonts.
#include "print/ps_truetype.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/memory.h"
#include "document/font_table.h"
#include "print/font_scan.h"
#include "print/output_stream.h"
#include "print/output_writers.h"
#include "print/print_job.h"
#include "print/ps_charstring.h"
#include "print/ps_writer.h"
#include "render/draw_port.h"
#include "render/mac_primitives_text.h"
#include "render/port_text_state.h"
#include "shapes/geometry/bezier.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/system.h"

namespace {

// Type 1 charstring commands.
constexpr uint8_t kVMoveTo = 4;
constexpr uint8_t kRLineTo = 5;
constexpr uint8_t kHLineTo = 6;
constexpr uint8_t kVLineTo = 7;
constexpr uint8_t kRRCurveTo = 8;
constexpr uint8_t kClosePath = 9;
constexpr uint8_t kEscape = 12;
constexpr uint8_t kSbw = 7; // after the escape
constexpr uint8_t kHsbw = 13;
constexpr uint8_t kEndChar = 14;
constexpr uint8_t kRMoveTo = 21;
constexpr uint8_t kHMoveTo = 22;
constexpr uint8_t kVHCurveTo = 30;
constexpr uint8_t kHVCurveTo = 31;

// The lead bytes of every charstring; the format skips them.
constexpr uint8_t kLeadBytes[4] = {0x4D, 0x52, 0x44, 0x4C};

// As a mask it clears bits 3, 4 and 7 of a face; bits 0 and 1, which TrueTypeFontName puts into
// the font's name, stay.
constexpr int16_t kFaceWithoutEffects = static_cast<int16_t>(0xFF67);

// Adds a half and shifts down, so 2.5 gives 3 and -2.5 gives -2. The 64-bit argument leaves room
// for the difference of two Fixed values, which Delta passes.
int32_t RoundHalfUp(int64_t value)
{
    int64_t whole = (value + 0x8000) >> 16;
    if (whole > INT32_MAX)
        return INT32_MAX;
    if (whole < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(whole);
}

int32_t Delta(Fixed to, Fixed from)
{
    return RoundHalfUp(static_cast<int64_t>(to) - from);
}

// Once the buffer is full, further bytes are dropped and overflow stays set, so count never passes
// capacity and one test after the glyph is enough.
void PutByte(CharstringBuilder* builder, uint8_t byte)
{
    if (builder->count >= builder->capacity) {
        builder->overflow = true;
        return;
    }
    builder->buffer[builder->count++] = byte;
}

// A FIXED is stored low byte first with its fraction word before its whole word: 00 80 FE FF gives
// fraction 0x8000 and value -2, that is -1.5.
Fixed ReadFixed(const uint8_t* at)
{
    uint16_t fract = static_cast<uint16_t>(at[0] | at[1] << 8);
    int16_t value = static_cast<int16_t>(at[2] | at[3] << 8);
    return static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint16_t>(value)) << 16 | fract);
}

uint16_t ReadWord(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t ReadLong(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16
           | static_cast<uint32_t>(at[3]) << 24;
}

FIXED ToFIXED(Fixed value)
{
    FIXED out;
    out.fract = static_cast<WORD>(value & 0xFFFF);
    out.value = static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
    return out;
}

LongPt Point(Fixed x, Fixed y)
{
    LongPt p;
    p.v = y;
    p.h = x;
    return p;
}

LongPt Mid(Fixed x1, Fixed y1, Fixed x2, Fixed y2)
{
    return Point(static_cast<Fixed>((static_cast<int64_t>(x1) + x2) / 2),
                 static_cast<Fixed>((static_cast<int64_t>(y1) + y2) / 2));
}

// Turns one quadratic piece into the cubic form GlyphSegment carries. The second control is worked
// out from the end anchor, hence the swapped argument.
int16_t HandQuadratic(const LongPt& start, const LongPt& control, const LongPt& end, int16_t contour,
                      GlyphSegmentProc callback, void* data)
{
    GlyphSegment segment;
    segment.start = start;
    segment.end = end;
    QuadToCubicControl(&start, &control, &segment.control1);
    QuadToCubicControl(&end, &control, &segment.control2);
    return callback(contour, &segment, data);
}

struct PolygonPoints {
    std::vector<Fixed> x;
    std::vector<Fixed> y;
    std::vector<uint8_t> on;
    void Add(Fixed px, Fixed py, bool onCurve)
    {
        x.push_back(px);
        y.push_back(py);
        on.push_back(onCurve ? 1 : 0);
    }
};

// Reads one polygon of a native outline; false when its records do not fit
// in its byte count.
bool ReadPolygon(const uint8_t* polygon, uint32_t bytes, PolygonPoints* points)
{
    points->Add(ReadFixed(polygon + 8), ReadFixed(polygon + 12), true);
    // The header already gave the first point, which lies on the curve. The caller has checked
    // that bytes covers the header.
    uint32_t at = sizeof(TTPOLYGONHEADER);
    while (at < bytes) {
        if (bytes - at < 4)
            return false;
        uint16_t type = ReadWord(polygon + at);
        uint16_t count = ReadWord(polygon + at + 2);
        at += 4;
        // Each point takes 8 bytes: with 20 left, a count of 3 is refused, since 20 / 8 gives 2.
        // Without this the loop would read past the polygon.
        if (count > (bytes - at) / 8)
            return false;
        for (uint16_t i = 0; i < count; ++i) {
            const uint8_t* p = polygon + at + 8u * i;
            // In a line record every point is on the curve; in a spline record only the last is.
            // Between two control points in a row WalkGlyphContour supplies the on-curve point.
            bool onCurve = type == TT_PRIM_LINE || i + 1 == count;
            points->Add(ReadFixed(p), ReadFixed(p + 4), onCurve);
        }
        at += 8u * count;
    }
    return true;
}

int16_t WalkNativeOutline(const uint8_t* bytes, uint32_t size, bool doubleByte, Fixed sx, Fixed sy,
                          GlyphSegmentProc callback, void* data)
{
    uint32_t at = 0;
    int16_t index = 0;
    // An accepted polygon is at least a header long and no longer than what is left, so at moves
    // on each round and size - at cannot wrap.
    while (size - at >= sizeof(TTPOLYGONHEADER)) {
        uint32_t polygonBytes = ReadLong(bytes + at);
        if (polygonBytes < sizeof(TTPOLYGONHEADER) || polygonBytes > size - at) {
            DebugBreak();
            return 0;
        }
        PolygonPoints points;
        if (!ReadPolygon(bytes + at, polygonBytes, &points)) {
            DebugBreak();
            return 0;
        }
        // GetGlyphSegments leaves sx and sy out of the matrix it gives GDI for double-byte fonts,
        // so the points are scaled here instead.
        if (doubleByte) {
            for (size_t i = 0; i < points.x.size(); ++i) {
                points.x[i] = FixMul(points.x[i], sx);
                points.y[i] = FixMul(points.y[i], sy);
            }
        }
        int16_t answer = WalkGlyphContour(static_cast<int32_t>(points.x.size()), points.x.data(), points.y.data(),
                                          points.on.data(), index, callback, data);
        if (answer != 0)
            return answer;
        ++index;
        at += polygonBytes;
    }
    return 0;
}

// The charstring callback: contours closed and begun, lines and curves.
int16_t CharstringSegment(int16_t contour, const GlyphSegment* segment, void* data)
{
    auto* builder = static_cast<CharstringBuilder*>(data);
    // A new contour number closes the contour before it. The last contour gets no such signal, so
    // WriteGlyphCharstring closes it. A Type 1 closepath leaves the current point alone, so the
    // move is still relative to the old contour's end, as held in builder.
    if (contour != builder->contour) {
        if (builder->contour != -1)
            CharstringPutCommand(builder, kClosePath);
        builder->contour = contour;
        CharstringMoveTo(builder, segment->start.h, segment->start.v);
    }
    // WalkGlyphContour marks a straight line by placing each control point on its anchor; such a
    // segment becomes a line command, which is shorter than a curve.
    bool straight = std::memcmp(&segment->control1, &segment->start, sizeof(LongPt)) == 0
                    && std::memcmp(&segment->control2, &segment->end, sizeof(LongPt)) == 0;
    if (straight)
        CharstringLineTo(builder, segment->end.h, segment->end.v);
    else
        CharstringCurveTo(builder, &segment->control1, &segment->control2, &segment->end);
    return 0;
}

// Encrypts buffer in place, so it no longer holds a plain charstring afterwards. count includes
// the four lead bytes and goes out before the data.
void WriteCharstringLine(const char* name, uint8_t* buffer, int32_t count)
{
    EncryptCharstring(buffer, count);
    WriteOutput(name, static_cast<int32_t>(std::strlen(name)));
    PSWriteLong(count);
    WriteOutput("RD ", 3);
    PSWriteHexBytes(buffer, count);
    WriteOutput(" ND", 3);
    PSNewLine();
}

// A Type 1 font must have a .notdef; this one has side bearing 0, width 0 and no outline.
void WriteNotdefCharstring(uint8_t* buffer, int32_t capacity)
{
    CharstringBuilder builder;
    CharstringBegin(&builder, buffer, capacity);
    CharstringPutNumber(&builder, 0);
    CharstringPutNumber(&builder, 0);
    CharstringPutCommand(&builder, kHsbw);
    CharstringPutCommand(&builder, kEndChar);
    WriteCharstringLine("/.notdef ", buffer, builder.count);
}

// One buffer serves the whole font: each charstring is built, encrypted and written out before the
// next one overwrites it.
struct DownloadContext {
    uint8_t* buffer;
    int16_t em;
};

int16_t WriteUsedCharacter(uint16_t code, void* data)
{
    auto* context = static_cast<DownloadContext*>(data);
    WriteGlyphCharstring(static_cast<uint8_t>(code), context->em, context->buffer, kCharstringBufferSize);
    return 0;
}

// SelectObject hands back the font it replaces, so a stock font is swapped in for a moment and the
// old one put back at once.
HFONT CurrentFontOf(HDC dc)
{
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, font);
    return static_cast<HFONT>(font);
}

// The em square of the font selected in dc; 0 for a font without outline
// metrics.
int16_t EmSquareOf(HDC dc)
{
    UINT size = GetOutlineTextMetrics(dc, 0, nullptr);
    if (size < sizeof(OUTLINETEXTMETRIC))
        return 0;
    std::vector<uint8_t> block(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRIC*>(block.data());
    if (GetOutlineTextMetrics(dc, size, metrics) == 0)
        return 0;
    UINT em = metrics->otmEMSquare;
    // em is kept in 16 bits and negated for lfHeight, so a larger value counts as no em square.
    return em > 0 && em <= 0x7FFF ? static_cast<int16_t>(em) : 0;
}

// Leaves the font dictionary and its FontInfo open for the resources written next. The underline
// and strikeout values are fixed, not read from the font.
void WriteFontHeader(const char* name)
{
    int16_t length = static_cast<int16_t>(std::strlen(name));
    PSWriteCommentStart("BeginResource: font ", 20);
    PSWriteLine(name);
    PSWriteLine("14 dict begin");
    WriteOutput("/FontName ", 10);
    PSWriteNameLiteral(name, length);
    PSWriteLine("def");
    PSWriteLine("/FontInfo 10 dict dup begin");
    WriteOutput("/FullName ", 10);
    PSWriteString(name, length, 0);
    PSWriteLine("def");
    WriteOutput("/FamilyName ", 12);
    PSWriteString(name, length, 0);
    PSWriteLine("def");
    const struct {
        const char* key;
        int16_t value;
    } kLines[] = {{"/UnderlinePosition ", -100},
                  {"/UnderlineThickness ", 50},
                  {"/StrikeoutPosition ", 300},
                  {"/StrikeoutThickness ", 25}};
    for (const auto& line : kLines) {
        WriteOutput(line.key, static_cast<int32_t>(std::strlen(line.key)));
        PSWriteShort(line.value);
        PSWriteLine("def");
    }
}

} // namespace

HDC PSGlyphDC()
{
    if (HDC dc = PrintJobMemoryDC())
        return dc;
    DrawPort* port = CurrentPort();
    return port ? port->dc : 0;
}

// Without a buffer the capacity becomes 0, so every later byte only sets overflow. The position
// starts at the origin, matching the zero side bearing, and contour -1 differs from the first
// contour's 0, so the first segment causes a move.
void CharstringBegin(CharstringBuilder* builder, uint8_t* buffer, int32_t capacity)
{
    if (!builder)
        return;
    builder->buffer = buffer;
    builder->capacity = buffer ? capacity : 0;
    builder->count = 0;
    builder->x = 0;
    builder->y = 0;
    builder->contour = -1;
    builder->overflow = false;
    for (uint8_t lead : kLeadBytes)
        PutByte(builder, lead);
}

// Uses the shortest Type 1 number form. One byte covers -107 to 107. Two bytes reach 1131 either
// way: 1000 leaves 892, giving 892 / 256 + 247 = 250 and then 124; -1000 gives 254 and 124. Other
// values take 255 and four bytes, high byte first.
void CharstringPutNumber(CharstringBuilder* builder, int32_t v)
{
    if (!builder)
        return;
    if (v >= -107 && v <= 107) {
        PutByte(builder, static_cast<uint8_t>(v + 139));
    } else if (v >= 108 && v <= 1131) {
        PutByte(builder, static_cast<uint8_t>((v - 108) / 256 + 247));
        PutByte(builder, static_cast<uint8_t>((v - 108) % 256));
    } else if (v >= -1131 && v <= -108) {
        PutByte(builder, static_cast<uint8_t>((-v - 108) / 256 + 251));
        PutByte(builder, static_cast<uint8_t>((-v - 108) % 256));
    } else {
        uint32_t u = static_cast<uint32_t>(v);
        PutByte(builder, 255);
        for (int shift = 24; shift >= 0; shift -= 8)
            PutByte(builder, static_cast<uint8_t>(u >> shift));
    }
}

void CharstringPutFixed(CharstringBuilder* builder, Fixed value)
{
    CharstringPutNumber(builder, RoundHalfUp(value));
}

void CharstringPutCommand(CharstringBuilder* builder, uint8_t command)
{
    if (builder)
        PutByte(builder, command);
}

void CharstringMoveTo(CharstringBuilder* builder, Fixed x, Fixed y)
{
    if (!builder)
        return;
    int32_t dx = Delta(x, builder->x);
    int32_t dy = Delta(y, builder->y);
    builder->x = x;
    builder->y = y;
    // Zero offsets are left out, and a move whose offsets both round to zero writes nothing;
    // CharstringLineTo still writes such a line, as a vertical one of 0.
    if (dx != 0 && dy != 0) {
        CharstringPutNumber(builder, dx);
        CharstringPutNumber(builder, dy);
        CharstringPutCommand(builder, kRMoveTo);
    } else if (dx != 0) {
        CharstringPutNumber(builder, dx);
        CharstringPutCommand(builder, kHMoveTo);
    } else if (dy != 0) {
        CharstringPutNumber(builder, dy);
        CharstringPutCommand(builder, kVMoveTo);
    }
}

void CharstringLineTo(CharstringBuilder* builder, Fixed x, Fixed y)
{
    if (!builder)
        return;
    int32_t dx = Delta(x, builder->x);
    int32_t dy = Delta(y, builder->y);
    builder->x = x;
    builder->y = y;
    if (dx == 0) {
        CharstringPutNumber(builder, dy);
        CharstringPutCommand(builder, kVLineTo);
    } else if (dy != 0) {
        CharstringPutNumber(builder, dx);
        CharstringPutNumber(builder, dy);
        CharstringPutCommand(builder, kRLineTo);
    } else {
        CharstringPutNumber(builder, dx);
        CharstringPutCommand(builder, kHLineTo);
    }
}

void CharstringCurveTo(CharstringBuilder* builder, const LongPt* c1, const LongPt* c2, const LongPt* end)
{
    if (!builder || !c1 || !c2 || !end)
        return;
    // Each offset runs from the point before it, so the first pair must be taken before builder->x
    // and y change.
    int32_t dx1 = Delta(c1->h, builder->x), dy1 = Delta(c1->v, builder->y);
    int32_t dx2 = Delta(c2->h, c1->h), dy2 = Delta(c2->v, c1->v);
    int32_t dx3 = Delta(end->h, c2->h), dy3 = Delta(end->v, c2->v);
    builder->x = end->h;
    builder->y = end->v;
    // A curve that starts level and ends upright drops two zeros: offsets (55,0), (45,45), (0,55)
    // are written as 55 45 45 55.
    if (dy1 == 0 && dx3 == 0) {
        for (int32_t n : {dx1, dx2, dy2, dy3})
            CharstringPutNumber(builder, n);
        CharstringPutCommand(builder, kHVCurveTo);
    } else if (dx1 == 0 && dy3 == 0) {
        for (int32_t n : {dy1, dx2, dy2, dx3})
            CharstringPutNumber(builder, n);
        CharstringPutCommand(builder, kVHCurveTo);
    } else {
        for (int32_t n : {dx1, dy1, dx2, dy2, dx3, dy3})
            CharstringPutNumber(builder, n);
        CharstringPutCommand(builder, kRRCurveTo);
    }
}

// Hands out the closed contour by looking at point i and its successor, wrapping at both ends.
// Between two adjoining control points the curve passes through their midpoint. On A, off B, off
// C, on D gives a curve from A by B to mid(B,C), one from there by C to D, then the line D to A.
int16_t WalkGlyphContour(int32_t n, const Fixed* x, const Fixed* y, const uint8_t* onCurve, int16_t contour,
                         GlyphSegmentProc callback, void* data)
{
    if (n < 2 || !x || !y || !onCurve || !callback)
        return 0;
    // i - 1 is -1 in the first round and % keeps the sign, so n is added to reach the last point.
    auto at = [&](int32_t k) { return ((k % n) + n) % n; };
    auto point = [&](int32_t k) { return Point(x[at(k)], y[at(k)]); };
    auto on = [&](int32_t k) { return onCurve[at(k)] != 0; };
    auto mid = [&](int32_t a, int32_t b) { return Mid(x[at(a)], y[at(a)], x[at(b)], y[at(b)]); };
    int32_t i = 0;
    while (i < n) {
        int32_t p = i - 1, q = i + 1, r = i + 2;
        int16_t answer = 0;
        if (on(i) && on(q)) {
            GlyphSegment segment;
            segment.start = segment.control1 = point(i);
            segment.end = segment.control2 = point(q);
            answer = callback(contour, &segment, data);
            i += 1;
        } else if (!on(i) && !on(q)) {
            LongPt start = on(p) ? point(p) : mid(p, i);
            answer = HandQuadratic(start, point(i), mid(i, q), contour, callback, data);
            i += 1;
        } else if (on(i)) {
            LongPt end = on(r) ? point(r) : mid(q, r);
            // At the last index the control point that follows is point 0, and the round for i = 0
            // has already drawn that curve, starting from this point.
            if (i != n - 1)
                answer = HandQuadratic(point(i), point(q), end, contour, callback, data);
            i += 2;
        } else {
            LongPt start = on(p) ? point(p) : mid(p, i);
            answer = HandQuadratic(start, point(i), point(q), contour, callback, data);
            i += 1;
        }
        if (answer != 0)
            return answer;
    }
    return 0;
}

// Asks GDI for the outline's size, then for its bytes, which must come to the same size. Answers 1
// when there is no outline to walk, as for a space, -1 without memory, and otherwise what the walk
// gives: 0, or the callback's nonzero answer that stopped it.
int16_t GetGlyphSegments(const char* character, Fixed sx, Fixed sy, GlyphSegmentProc callback, void* data)
{
    if (!character || !callback)
        return 1;
    HDC dc = PSGlyphDC();
    DrawPort* port = CurrentPort();
    uint16_t flags = port ? port->textFlags : 0;
    bool doubleByte = (flags & kFontDoubleByte) != 0;
    MAT2 matrix{};
    if (flags & kFontVertical) {
        matrix.eM12 = ToFIXED(-kFixedOne);
        matrix.eM21 = ToFIXED(kFixedOne);
    } else if (doubleByte) {
        matrix.eM11 = ToFIXED(kFixedOne);
        matrix.eM22 = ToFIXED(kFixedOne);
    } else {
        matrix.eM11 = ToFIXED(sx);
        matrix.eM22 = ToFIXED(sy);
    }
    uint8_t first = static_cast<uint8_t>(character[0]);
    // Two bytes make one code with the lead byte high: 0x83 0x41 becomes 0x8341. The casts stop
    // bytes from 0x80 up turning negative.
    UINT code = first;
    if (doubleByte && IsSjisLeadByte(first))
        code = first * 256u + static_cast<uint8_t>(character[1]);
    GLYPHMETRICS metrics{};
    DWORD size = GetGlyphOutline(dc, code, GGO_NATIVE, &metrics, 0, nullptr, &matrix);
    if (size == 0 || size == GDI_ERROR || size > 0x7FFFFFFF)
        return 1;
    Handle block = NewHandleCore(static_cast<int32_t>(size), 0);
    if (!block)
        return -1;
    auto* bytes = static_cast<uint8_t*>(HLock(block));
    int16_t answer = 1;
    if (bytes && GetGlyphOutline(dc, code, GGO_NATIVE, &metrics, size, bytes, &matrix) == size)
        answer = WalkNativeOutline(bytes, size, doubleByte, sx, sy, callback, data);
    DisposeHandle(block);
    return answer;
}

// Drops blanks and control characters, since a space would end a PostScript name, then adds the
// font number and the two low face bits to keep fonts apart. Font 5 called Times New Roman becomes
// TimesNewRoman5, or TimesNewRoman5-1 with face 1.
void TrueTypeFontName(int16_t font, int16_t face, char* out)
{
    if (!out)
        return;
    unsigned char counted[32] = {};
    GetFontName(font, counted);
    int length = 0;
    for (int i = 1; i <= counted[0] && i < 32; ++i)
        if (counted[i] > 32)
            out[length++] = static_cast<char>(counted[i]);
    out[length] = '\0';
    if (face & 3)
        std::snprintf(out + length, static_cast<size_t>(kPSFontNameSize - length), "%d-%d", font, face & 3);
    else
        std::snprintf(out + length, static_cast<size_t>(kPSFontNameSize - length), "%d", font);
}

// Expects the glyph DC to hold the font at its em size, as DownloadTrueTypeFont selects it, so
// that the metrics come in font units.
void WriteGlyphCharstring(uint8_t code, int16_t em, uint8_t* buffer, int32_t capacity)
{
    if (!buffer || em <= 0)
        return;
    HDC dc = PSGlyphDC();
    char character[2] = {static_cast<char>(code), 0};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS metrics{};
    GetGlyphOutline(dc, code, GGO_NATIVE, &metrics, 0, nullptr, &identity);
    CharstringBuilder builder;
    CharstringBegin(&builder, buffer, capacity);
    // Widths are put in 1000 units to the em: an advance of 1024 in an em of 2048 is 0.5, written
    // as 500.
    Fixed wx = FixRatio(metrics.gmCellIncX, em) * 1000;
    Fixed wy = FixRatio(metrics.gmCellIncY, em) * 1000;
    CharstringPutNumber(&builder, 0);
    if (wy == 0) {
        CharstringPutFixed(&builder, wx);
        CharstringPutCommand(&builder, kHsbw);
    } else {
        CharstringPutNumber(&builder, 0);
        CharstringPutFixed(&builder, wx);
        CharstringPutFixed(&builder, wy);
        CharstringPutCommand(&builder, kEscape);
        CharstringPutCommand(&builder, kSbw);
    }
    int32_t widthEnd = builder.count;
    Fixed scale = FixRatio(1000, em);
    GetGlyphSegments(character, scale, scale, CharstringSegment, &builder);
    // The two bytes kept free are for the closepath and endchar below.
    if (builder.overflow || builder.count + 2 > capacity) {
        // A glyph too large for the buffer keeps its width and loses its outline.
        builder.count = widthEnd;
        builder.overflow = false;
    }
    CharstringPutCommand(&builder, kClosePath);
    CharstringPutCommand(&builder, kEndChar);
    char name[8];
    std::snprintf(name, sizeof name, "/X%02X ", code);
    WriteCharstringLine(name, buffer, builder.count);
}

// Selects the font into the glyph DC at its em size, writes it as a Type 1 font and puts the
// earlier fonts back. Without a port, an em square or an em-sized font it answers 0, sends nothing
// and leaves name untouched.
int16_t DownloadTrueTypeFont(int16_t font, int16_t face, char* name)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return 0;
    HDC memoryDC = PSGlyphDC();
    uint8_t rotation = port->rotationOn;
    port->rotationOn = 0;
    int16_t keptFont = port->textFont, keptSize = port->textSize, keptFace = port->textFace;
    HFONT portFont = port->dc ? CurrentFontOf(port->dc) : 0;
    HFONT memoryFont = memoryDC ? CurrentFontOf(memoryDC) : 0;
    SetTextStyle(12, font, static_cast<int16_t>(face & kFaceWithoutEffects));
    // The size 12 only serves to get the font selected; glyphs are read from the em-sized copy
    // made below, so the port's own size goes back at once.
    port->textSize = keptSize;
    HFONT selected = port->dc ? CurrentFontOf(port->dc) : 0;
    if (memoryDC && selected)
        SelectObject(memoryDC, selected);

    int16_t em = memoryDC ? EmSquareOf(memoryDC) : 0;
    HFONT emFont = 0;
    if (em > 0) {
        LOGFONT logFont{};
        if (GetObject(selected, sizeof logFont, &logFont) == sizeof logFont) {
            // A negative lfHeight asks for the em height rather than the cell height, so -2048 for
            // an em of 2048 makes one pixel one font unit. Width 0 keeps the font's own
            // proportions.
            logFont.lfHeight = static_cast<int16_t>(-em);
            logFont.lfWidth = 0;
            emFont = CreateFontIndirect(&logFont);
        }
    }
    int16_t answer = 0;
    if (emFont) {
        SelectObject(memoryDC, emFont);
        char downloaded[kPSFontNameSize];
        TrueTypeFontName(font, face, downloaded);
        if (name)
            std::memcpy(name, downloaded, sizeof downloaded);
        WriteFontHeader(downloaded);
        PSWriteResource("ttdict");
        FlushOutput();
        PSWriteResource("private");
        if (Handle buffer = NewHandle(kCharstringBufferSize, 0)) {
            DownloadContext context{static_cast<uint8_t*>(HLock(buffer)), em};
            WriteNotdefCharstring(context.buffer, kCharstringBufferSize);
            ForEachUsedCharacter(WriteUsedCharacter, font, face, &context);
            DisposeHandle(buffer);
        }
        PSWriteResource("ttterm");
        PSWriteComment("EndResource");
        answer = 1;
    }

    port->rotationOn = rotation;
    // The old font goes back before emFont is deleted, because GDI must not delete a font that a
    // DC still has selected.
    if (memoryDC && memoryFont)
        SelectObject(memoryDC, memoryFont);
    if (emFont)
        DeleteObject(emFont);
    port->textFont = keptFont;
    port->textFace = keptFace;
    if (port->dc && portFont)
        SelectObject(port->dc, portFont);
    return answer;
}
