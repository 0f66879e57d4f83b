// Windows metafiles played into PostScript.
#include "print/ps_metafile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/cordic.h"
#include "core/four_char_code.h"
#include "document/file_commands_ole.h"
#include "document/fill_patterns.h"
#include "document/font_table.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "paint/paint_object_data.h"
#include "print/output_writers.h"
#include "print/ps_port.h"
#include "print/ps_writer.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/point_block.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/gdi_metafile.h"
#include "win/global_memory.h"
#include "win/module.h"

namespace {

// State of the one play in progress, shared by the record handlers below. BeginObjectPlay sets the
// target size and clears the flags, PlayRecords marks the transform as pending, window records
// fill in origin and scale, and WriteTransform spends them ahead of the first drawing record.
// Colour records park text and background colours here until a text or pattern record hands them
// to the port. As there is a single instance, a play started inside another would overwrite the
// outer one's scale and flags.
MetafilePlayState gPlay;

// Record lengths in the file count 16-bit words and include this header, so the smallest valid
// record is 3 words.
constexpr int32_t kRecordHeader = 6;          // size (u32) and function (u16)
constexpr int32_t kLogFontSize = 50;

// Metafile functions.
enum : uint16_t {
    kSaveDC = 0x001E,
    kCreatePalette = 0x00F7,
    kCreateBrush = 0x00F8,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetROP2 = 0x0104,
    kSetPolyFillMode = 0x0106,
    kSetStretchBltMode = 0x0107,
    kSetTextCharExtra = 0x0108,
    kRestoreDC = 0x0127,
    kRegion12A = 0x012A,
    kRegion12B = 0x012B,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDIBCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetTextJustification = 0x020A,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kRegion228 = 0x0228,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kCreateBitmapIndirect = 0x02FD,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kRegion429 = 0x0429,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kFloodFill = 0x0548,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kEscape = 0x0626,
    kDrawText = 0x062F,
    kCreateBitmap = 0x06FE,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kDIBBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kStretchBlt = 0x0B23,
    kSetDIBitsToDevice = 0x0D33,
    kStretchDIBits = 0x0F43,
};

// Escapes.
enum : int16_t {
    kEscPassThrough = 19,
    kEscSetLineCap = 21,
    kEscSetLineJoin = 22,
    kEscSetMiterLimit = 23,
    kEscPostScriptData = 37,
    kEscPostScriptIgnore = 38,
    kEscSetAllJustValues = 771,
    kEscBeginPath = 4096,
    kEscClipToPath = 4097,
    kEscEndPath = 4098,
};

// The parameters of one record, read only inside it.
class Params {
public:
    explicit Params(const MetafileRecord* record) : record_(record) {}
    // Whole parameter words after the header; an odd trailing byte is not counted.
    int32_t Count() const { return record_->length > kRecordHeader ? (record_->length - kRecordHeader) / 2 : 0; }
    // A read outside the record gives 0, so handlers can fetch fixed positions from a short record
    // without checking first. With length 10, Word(1) reads bytes 8 and 9, while Word(2) would
    // need bytes 10 and 11 and gives 0. Metafiles store the arguments of a GDI call in reverse, so
    // word 0 is usually the last argument, and y comes before x.
    int16_t Word(int32_t i) const
    {
        int32_t at = kRecordHeader + 2 * i;
        if (i < 0 || at + 2 > record_->length)
            return 0;
        return static_cast<int16_t>(record_->bytes[at] | record_->bytes[at + 1] << 8);
    }
    // Low word first. Both halves pass through uint16_t because Word is signed: a low half of
    // 0x8000 would otherwise extend its sign over the high half.
    uint32_t Long(int32_t i) const
    {
        return static_cast<uint16_t>(Word(i)) | static_cast<uint32_t>(static_cast<uint16_t>(Word(i + 1))) << 16;
    }
    // Bytes from parameter word i on, and how many there are.
    const uint8_t* Bytes(int32_t i) const { return record_->bytes + kRecordHeader + 2 * i; }
    // Bytes does no range check of its own, so code that reads through it has to compare with this
    // count first. The result is clamped to 0 when i lies past the end.
    int32_t BytesFrom(int32_t i) const
    {
        int32_t left = record_->length - kRecordHeader - 2 * i;
        return left > 0 ? left : 0;
    }

private:
    // Borrowed: the record and its bytes must outlive the reader.
    const MetafileRecord* record_;
};

// Metafile coordinates are plain integers, whereas the port procedures take Fixed, so every
// coordinate passes through here or RectOf.
Fixed Whole(int32_t n)
{
    return Long2Fix(n);
}

// A COLORREF holds red in its low byte, then green, then blue. Multiplying by 257 repeats the byte
// in both halves of the 16-bit component, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080, and full
// intensity stays full.
ColorStruct ColorOfColorRef(uint32_t colorRef)
{
    RGBColor rgb{static_cast<uint16_t>((colorRef & 0xFF) * 257), static_cast<uint16_t>(((colorRef >> 8) & 0xFF) * 257),
                 static_cast<uint16_t>(((colorRef >> 16) & 0xFF) * 257)};
    ColorStruct color;
    ColorSpecFromRGB(&rgb, &color);
    return color;
}

// Puts the label and its numbers on one comment line of the output, as a trace of what the
// metafile asked for; nothing is drawn by it.
void WriteCommentWith(const char* label, std::initializer_list<int32_t> values)
{
    PSWriteCommentStart(label, static_cast<int16_t>(std::strlen(label)));
    for (int32_t v : values)
        PSWriteLong(v);
    PSNewLine();
}

// The scale and translation into the object's rectangle, before the first
// drawing record.
void WriteTransform()
{
    // Written at most once per play. Window records have to come before the first drawing record
    // to count, since later changes to the origin or scale are stored but no longer sent.
    if (!gPlay.transformPending)
        return;
    gPlay.transformPending = 0;
    // A zero factor means that no usable window extent was given. Writing it would make the
    // PostScript matrix singular, so the scale is left out altogether.
    if (gPlay.sh != 0 && gPlay.sv != 0) {
        PSWriteFixed(gPlay.sh);
        PSWriteFixed(gPlay.sv);
        PSWriteLine("scale");
        if (gPlay.sv < 0)
            gPlay.yDirection = -1;
    }
    // Sent after the scale because PostScript applies a new operator in the current user space:
    // the origin is then subtracted in metafile units. With a scale of 0.2 and an origin at x =
    // 100, metafile x = 100 lands on the left edge of the object and x = 600 lands 100 units to
    // its right.
    if (gPlay.windowOrigin.h != 0 || gPlay.windowOrigin.v != 0)
        PSWriteTranslate(-gPlay.windowOrigin.h, -gPlay.windowOrigin.v);
    if (gPlay.sv < 0) {
        // A y axis the metafile turns itself: images and fonts keep theirs.
        PSWriteLine("0 id");
        PSWriteLine("0 fd");
    }
}

// Which parts of a closed shape to draw under the current selection: bit 1 frames and bit 2 fills.
// A pattern index of 0 stands for "none", which is how SelectPen and SelectBrush record a null pen
// and a hollow brush. With both selected the answer is 0.
int16_t ShapeVerbs()
{
    DrawPort* port = CurrentPort();
    int16_t verb = 0;
    if (port->fillPattern.index != 0)
        verb |= 2;
    if (port->penPattern.index != 0 && port->penWidth != 0)
        verb |= 1;
    return verb;
}

// Takes the usual left, top, right, bottom order, so callers have to turn round the reversed order
// of the record's words.
LongRect RectOf(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    LongRect r;
    r.left = Whole(left);
    r.top = Whole(top);
    r.right = Whole(right);
    r.bottom = Whole(bottom);
    return r;
}

// The direction from the centre to (x, y) as an arc angle.
Fixed ArcAngle(const LongRect& r, int32_t x, int32_t y)
{
    // The sum is formed in 64 bits because two Fixed edges can exceed 32 bits together: 20000 +
    // 20000 already passes the 16.16 limit, although the centre itself fits.
    Fixed cx = static_cast<Fixed>((static_cast<int64_t>(r.left) + r.right) / 2);
    Fixed cy = static_cast<Fixed>((static_cast<int64_t>(r.top) + r.bottom) / 2);
    // The quarter turn moves the zero direction from that of the arctangent to the one the arc
    // procedures count from.
    Fixed angle = ReduceAngle(FixATan2(Whole(x) - cx, Whole(y) - cy) - kFixedHalfPi);
    // When WriteTransform has found a negative vertical scale, the page mirrors the y axis, so the
    // angle is mirrored too by taking it from a full turn.
    if (gPlay.yDirection == -1)
        angle = ReduceAngle(kFixedTwoPi - angle);
    return angle;
}

// A point block of count (x, y) pairs from parameter word first on; 0 when
// the points do not fit.
Handle PointBlockOf(const Params& p, int32_t first, int32_t count)
{
    // Counts come from the file. Zero, negative or too large ones are refused before anything is
    // allocated, so the loop below never depends on Word's zeros for missing points.
    if (count <= 0 || first + 2 * count > p.Count())
        return 0;
    // The block is a PointBlock header followed directly by the points. It is returned locked, and
    // the caller must dispose of it.
    Handle block = NewHandle(static_cast<int32_t>(sizeof(PointBlock) + sizeof(LongPt) * count), 0);
    if (!block)
        return 0;
    auto* bytes = static_cast<uint8_t*>(HLock(block));
    PointBlock header{0, static_cast<uint32_t>(count)};
    std::memcpy(bytes, &header, sizeof header);
    for (int32_t i = 0; i < count; ++i) {
        // The record stores x then y, while LongPt begins with the vertical coordinate, hence the
        // swapped word indexes.
        LongPt point{Whole(p.Word(first + 2 * i + 1)), Whole(p.Word(first + 2 * i))};
        std::memcpy(bytes + sizeof header + sizeof point * i, &point, sizeof point);
    }
    return block;
}

// Serves filled polygons and open polylines alike through the polygon procedure; the verb tells
// them apart. If no point block can be made, nothing is drawn. The block belongs to this function
// and is released after the call.
void DrawPoints(const Params& p, int32_t first, int32_t count, int16_t verb)
{
    if (Handle block = PointBlockOf(p, first, count)) {
        LivePortProcs()->polygon(verb, static_cast<const PointBlock*>(HLock(block)));
        DisposeHandle(block);
    }
}

// The escape's data: the bytes after its own count word when it has one.
void EscapeData(const Params& p, const uint8_t** data, int32_t* length)
{
    // Read as unsigned so that a count above 32767 does not turn negative; it is then cut to the
    // bytes the record really holds.
    int32_t size = static_cast<uint16_t>(p.Word(1));
    int32_t available = p.BytesFrom(2);
    if (size > available)
        size = available;
    *data = p.Bytes(2);
    *length = size;
    // The inner count is believed when it fits in the data along with its own two bytes. With 10
    // bytes and an inner count of 8, the data starts two bytes later and is 8 long; an inner count
    // of 9 would need 11 bytes, so all 10 are taken as data.
    if (size >= 2) {
        int32_t inner = static_cast<uint16_t>((*data)[0] | (*data)[1] << 8);
        if (inner + 2 <= size) {
            *data += 2;
            *length = inner;
        }
    }
}

// Word 0 is the escape number, word 1 the byte count, and the argument starts at word 2. Escapes
// that are not carried out leave a comment line or nothing.
void PlayEscape(const Params& p)
{
    PortProcTable* procs = LivePortProcs();
    const uint8_t* data = nullptr;
    int32_t length = 0;
    switch (p.Word(0)) {
    case kEscPassThrough:
        EscapeData(p, &data, &length);
        PSWriteLine("%%Passthrough");
        // The save and restore pair confines whatever the embedded PostScript does to the graphics
        // state, so the records that follow still find the state they expect.
        PSWriteLine("save");
        WriteOutput(reinterpret_cast<const char*>(data), length);
        PSWriteLine("restore");
        break;
    case kEscSetLineCap: {
        int16_t cap = p.Word(2);
        // Anything other than 0 or 2 becomes cap 1, so an unknown value cannot reach the output.
        procs->setLineCap(cap == 0 ? 0 : cap == 2 ? 2 : 1);
        break;
    }
    case kEscSetLineJoin: {
        int16_t join = p.Word(2);
        // Here the fallback for unknown values is 0.
        procs->setLineJoin(join == 1 ? 1 : join == 2 ? 2 : 0);
        break;
    }
    case kEscSetMiterLimit: PSWriteLine("%%setmiterlimit"); break;
    // Unlike pass-through data, this goes out without save and restore, so definitions and state
    // changes it makes stay in force for later records.
    case kEscPostScriptData:
        EscapeData(p, &data, &length);
        PSWriteLine("%%Postscript data");
        WriteOutput(reinterpret_cast<const char*>(data), length);
        break;
    // While the flag is set, shapes, lines, pattern blocks and bitmaps are skipped, but selections
    // and colours are still followed so that the state is right when drawing resumes.
    // BeginObjectPlay clears it, so a metafile that never switches it off cannot silence the next
    // one.
    case kEscPostScriptIgnore: gPlay.ignore = p.Word(2) != 0 ? 1 : 0; break;
    case kEscSetAllJustValues: PSWriteLine("%%setalljustvalues"); break;
    case kEscBeginPath: PSWriteLine("%%BEGIN_PATH"); break;
    case kEscClipToPath: PSWriteLine("%%CLIP_TO_PATH"); break;
    case kEscEndPath: PSWriteLine("%%END_PATH"); break;
    default: break;
    }
}

// The first free table entry takes the object's data (null bytes: none).
void CreateObject(MetafileObject* table, int16_t* inUse, int16_t count, int16_t type, const void* bytes,
                  int32_t length)
{
    for (int16_t i = 0; i < count; ++i) {
        // A slot counts as taken by its data handle, not by its type, which is why placeholders
        // can carry the free type.
        if (table[i].data)
            continue;
        // At least one byte is requested, so that an object without data still gets a handle and
        // holds its slot.
        Handle data = NewHandle(length > 0 ? length : 1, 0);
        if (!data)
            return;
        auto* out = static_cast<uint8_t*>(HLock(data));
        std::memset(out, 0, static_cast<size_t>(length > 0 ? length : 1));
        if (bytes && length > 0)
            std::memcpy(out, bytes, static_cast<size_t>(length));
        table[i].type = type;
        table[i].data = data;
        table[i].font = 0;
        ++*inUse;
        return;
    }
}

// Copies the logical structure from the start of the parameters. A record shorter than the
// structure is padded with zeros, so the stored object always has the length that PlaySelect
// checks for.
void CreateCopy(const Params& p, MetafileObject* table, int16_t* inUse, int16_t count, int16_t type, int32_t length)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
    int32_t available = p.BytesFrom(0);
    std::memcpy(bytes.data(), p.Bytes(0), static_cast<size_t>(available < length ? available : length));
    CreateObject(table, inUse, count, type, bytes.data(), length);
}

// The 8 pattern bytes of a pattern brush: the first byte of each of the
// bitmap's first 8 rows of 4 bytes, complemented, the last row first.
void CreatePattern(const Params& p, MetafileObject* table, int16_t* inUse, int16_t count, bool dib)
{
    int32_t skip; // bytes from the parameters to the bits
    if (dib) {
        // Style and usage words, then a BITMAPINFOHEADER and its colours.
        const uint8_t* info = p.Bytes(2);
        // The header fields below are read at fixed offsets up to byte 35, so the 40 bytes must be
        // there first.
        if (p.BytesFrom(2) < 40)
            return;
        uint32_t size = static_cast<uint32_t>(info[0] | info[1] << 8 | info[2] << 16 | static_cast<uint32_t>(info[3]) << 24);
        uint16_t depth = static_cast<uint16_t>(info[14] | info[15] << 8);
        uint32_t used = static_cast<uint32_t>(info[32] | info[33] << 8 | info[34] << 16 | static_cast<uint32_t>(info[35]) << 24);
        // A count of 0 means the full table for the depth: at 1 bit that is 2 colours, so with a
        // 40-byte header the bits start at 4 + 40 + 8 = 52.
        uint32_t colours = used ? used : (depth <= 8 ? 1u << depth : 0u);
        // Bounding both values keeps the offset computed next small enough for int32_t, whatever
        // the file says.
        if (size > 0xFFFF || colours > 256)
            return;
        skip = 4 + static_cast<int32_t>(size + 4 * colours);
    } else {
        skip = 32; // a 14-byte bitmap record and 18 reserved bytes
    }
    // Eight rows of four bytes must remain after the offset, which is as far as the loop reads.
    if (p.BytesFrom(0) < skip + 8 * 4)
        return;
    const uint8_t* bits = p.Bytes(0) + skip;
    uint8_t pattern[8];
    for (int row = 0; row < 8; ++row)
        pattern[7 - row] = static_cast<uint8_t>(~bits[4 * row]);
    CreateObject(table, inUse, count, kMetaObjectPatternBrush, pattern, 8);
}

// Releases what the entry owns, the data and the GDI font made by SelectFont, and clears it so
// that CreateObject can use the slot again. An already empty entry passes through unharmed.
void DisposeEntry(MetafileObject* entry)
{
    if (entry->data)
        DisposeHandle(entry->data);
    if (entry->font)
        DeleteObject(entry->font);
    entry->data = 0;
    entry->font = 0;
    entry->type = kMetaObjectFree;
}

// Loads the whole pattern, changes it and stores it back. Null bits leave the old ones in place,
// which is enough for index 0, where nothing is painted. The GDI object field is cleared so that
// one belonging to the former pattern is not taken for the new one.
void SetPortPattern(PortPattern* field, int16_t index, int16_t kind, const uint8_t* bits)
{
    PortPattern pattern = LoadPortField<PortPattern>(field);
    pattern.index = index;
    pattern.kind = kind;
    if (bits)
        std::memcpy(pattern.bits, bits, sizeof pattern.bits);
    pattern.gdiObject = 0;
    StorePortField(field, pattern);
}

// Reads a 10-byte logical pen: style, width as a point whose y is unused, and colour at byte 6.
// The pen works through the foreground colour and an all-ones pattern, while SelectBrush uses the
// background colour and an all-zeros pattern, so a shape can be framed and filled in two colours.
void SelectPen(const uint8_t* logPen)
{
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    uint16_t style = static_cast<uint16_t>(logPen[0] | logPen[1] << 8);
    int16_t width = static_cast<int16_t>(logPen[2] | logPen[3] << 8);
    uint32_t colorRef = static_cast<uint32_t>(logPen[6] | logPen[7] << 8 | logPen[8] << 16 | logPen[9] << 24);
    ColorStruct color = ColorOfColorRef(colorRef);
    procs->setForeColor(&color);
    port = CurrentPort();
    static const uint8_t kOnes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (style == 0 || style == 6) {
        SetPortPattern(&port->penPattern, kPatternGivenBits, kPatternSolidFore, kOnes);
        // Windows takes width 0 as the thinnest line. Here it has to become 1, because ShapeVerbs
        // regards a pen of width 0 as no pen.
        Fixed size = Whole(width == 0 ? 1 : std::abs(width));
        procs->setPenSize(size, size);
    } else if (style >= 1 && style <= 4) {
        procs->setPenSize(Whole(std::abs(width)), Whole(std::abs(width)));
    } else if (style == 5) {
        // A null pen: index 0 makes ShapeVerbs leave out the frame.
        SetPortPattern(&port->penPattern, 0, kPatternBits, nullptr);
        procs->setPenSize(0, 0);
    }
}

void SelectBrush(const uint8_t* logBrush)
{
    PortProcTable* procs = LivePortProcs();
    uint16_t style = static_cast<uint16_t>(logBrush[0] | logBrush[1] << 8);
    uint32_t colorRef = static_cast<uint32_t>(logBrush[2] | logBrush[3] << 8 | logBrush[4] << 16 | logBrush[5] << 24);
    ColorStruct color = ColorOfColorRef(colorRef);
    procs->setBackColor(&color);
    DrawPort* port = CurrentPort();
    // A hollow brush: index 0 makes ShapeVerbs leave out the fill.
    if (style == 1) {
        SetPortPattern(&port->fillPattern, 0, kPatternBits, nullptr);
    } else if (style != 4) {
        // Solid, hatched and the rest: the colour alone, hatches filled solid.
        static const uint8_t kNone[8] = {};
        int16_t index = FindOrAddPattern(kNone);
        // FindOrAddPattern may answer 0, which in this field would mean no fill at all; the
        // given-bits index is used instead so that the shape is still painted.
        SetPortPattern(&port->fillPattern, index != 0 ? index : kPatternGivenBits, kPatternSolidBack, kNone);
    }
}

void SelectFont(MetafileObject* entry)
{
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    LOGFONT logFont;
    std::memcpy(&logFont, HLock(entry->data), sizeof logFont);
    // The name comes from the file and may lack its terminator. Ending it here bounds strlen, and
    // the length always fits in the counted buffer.
    logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    // GetFontNumber takes a counted string, with the length in the first byte and the characters
    // after it.
    char counted[LF_FACESIZE + 1] = {};
    size_t length = std::strlen(logFont.lfFaceName);
    counted[0] = static_cast<char>(length);
    std::memcpy(counted + 1, logFont.lfFaceName, length);
    int16_t number = 0;
    GetFontNumber(counted, &number);
    procs->setFontNumber(number);
    int16_t face = 0;
    // Style bits for the port: 1 bold, 2 italic, 4 underline. Any weight above normal counts as
    // bold.
    if (logFont.lfWeight > FW_NORMAL)
        face |= 1;
    if (logFont.lfItalic)
        face |= 2;
    if (logFont.lfUnderline)
        face |= 4;
    procs->setTextFace(face);
    // The sign of lfHeight tells Windows whether cell or character height is meant; the port is
    // given the magnitude.
    procs->setTextSize(static_cast<int16_t>(std::abs(logFont.lfHeight)));
    Fixed sh = kFixedOne, sv = kFixedOne;
    HDC dc = port->dc;
    // A width in the LOGFONT stretches or narrows the letters. To express that as a scale, the
    // same font is created with width 0, which lets GDI choose the natural proportions, and is
    // measured. A requested width of 12 against a natural average of 8 gives sh = 1.5. Without a
    // device context, an explicit width or a positive height, the scale stays 1.
    if (logFont.lfHeight > 0 && logFont.lfWidth != 0 && dc) {
        LOGFONT natural = logFont;
        natural.lfWidth = 0;
        if (HFONT measured = CreateFontIndirect(&natural)) {
            HGDIOBJ kept = SelectObject(dc, measured);
            TEXTMETRIC metrics{};
            if (GetTextMetrics(dc, &metrics) && metrics.tmHeight > 0 && metrics.tmAveCharWidth > 0) {
                sv = FixRatio(logFont.lfHeight, metrics.tmHeight);
                sh = FixRatio(logFont.lfWidth, metrics.tmAveCharWidth);
            }
            // The former font goes back first, because GDI does not delete a font that is still
            // selected.
            SelectObject(dc, kept);
            DeleteObject(measured);
        }
    }
    procs->setTextScale(sh, sv);
    // Created on the first selection and kept in the entry for later ones; DisposeEntry deletes
    // it.
    if (!entry->font)
        entry->font = CreateFontIndirect(&logFont);
    TEXTMETRIC selected{};
    if (dc && entry->font) {
        // The font stays selected in the port's device context after this function. PlayRecords
        // puts the original one back at the end of the play.
        SelectObject(dc, entry->font);
        GetTextMetrics(dc, &selected);
    }
    WriteCommentWith("LOGFONT w,h ", {logFont.lfWidth, logFont.lfHeight});
    WriteCommentWith("METRICS w,h ", {selected.tmAveCharWidth, selected.tmHeight});
    WriteCommentWith("LOGFONT esc ", {logFont.lfEscapement});
    WriteCommentWith("LOGFONT ori ", {logFont.lfOrientation});
}

// A pattern brush has no colours of its own, so it takes the text and background colours in force
// at the moment of selection.
void SelectPatternBrush(MetafileObject* entry)
{
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    SetPortPattern(&port->fillPattern, kPatternGivenBits, kPatternBits, static_cast<const uint8_t*>(HLock(entry->data)));
    procs->setBackColor(&gPlay.backColor);
    procs->setForeColor(&gPlay.textColor);
}

void PlaySelect(const Params& p, MetafileObject* table, int16_t count)
{
    int16_t index = p.Word(0);
    // Indexes come from the file, so one that is out of range or names an empty slot leaves the
    // current selection alone.
    if (index < 0 || index >= count || !table[index].data)
        return;
    MetafileObject* entry = &table[index];
    int32_t size = GetHandleSize(entry->data);
    const auto* bytes = static_cast<const uint8_t*>(HLock(entry->data));
    // The size tests guard the fixed-offset reads in the handlers. Palettes and placeholders fall
    // to the default branch and select nothing.
    switch (entry->type) {
    case kMetaObjectBrush:
        if (size >= 8)
            SelectBrush(bytes);
        break;
    case kMetaObjectFont:
        if (size >= kLogFontSize)
            SelectFont(entry);
        break;
    case kMetaObjectPen:
        if (size >= 10)
            SelectPen(bytes);
        break;
    case kMetaObjectPatternBrush:
        if (size >= 8)
            SelectPatternBrush(entry);
        break;
    default: break;
    }
}

void PlayTextAlign(int16_t align)
{
    gPlay.updateCurrentPosition = (align & TA_UPDATECP) ? 1 : 0;
    // Set for bottom and baseline alignment, clear for top. The codes are -1 right, 0 left and 1
    // centre, with 10 added for top: centre with baseline gives 1, centre with top gives 11.
    bool vertical = (align & 0x18) != 0;
    int16_t code;
    switch (align & 6) {
    case TA_RIGHT: code = vertical ? -1 : 9; break;
    case TA_CENTER: code = vertical ? 1 : 11; break;
    default: code = vertical ? 0 : 10; break;
    }
    LivePortProcs()->setTextAlign(code);
}

// Translates Windows binary raster operations to the port's pen modes; for example 13, R2_COPYPEN,
// becomes 8. Operations without an entry here become mode 0.
int16_t PenModeOfROP2(int16_t rop)
{
    switch (rop) {
    case 3: return 13;
    case 4: return 12;
    case 7: return 14;
    case 9: return 9;
    case 10: return 10;
    case 12: return 11;
    case 13: return 8;
    case 15: return 15;
    default: return 0;
    }
}

void PlayText(const Params& p, bool extended)
{
    PortProcTable* procs = LivePortProcs();
    int32_t x, y, count, first;
    if (extended) {
        y = p.Word(0);
        x = p.Word(1);
        count = p.Word(2);
        int16_t options = p.Word(3);
        // The opaque and clipped options put a rectangle of four words between the options and the
        // string, so the text begins at word 8 instead of 4.
        first = (options & (ETO_OPAQUE | ETO_CLIPPED)) ? 8 : 4;
    } else {
        count = p.Word(0);
        first = 1;
        // The string is padded to whole words, and the position follows it. For 5 characters it
        // fills words 1 to 3, so y is word 4 and x is word 5.
        int32_t words = (count + 1) / 2;
        y = p.Word(first + words);
        x = p.Word(first + words + 1);
    }
    // The count must be positive and lie within the record before the string is passed on by
    // pointer.
    if (count <= 0 || count > p.BytesFrom(first))
        return;
    LongPt at{Whole(y), Whole(x)};
    // With TA_UPDATECP set, text starts at the current position and the coordinates in the record
    // are disregarded.
    if (gPlay.updateCurrentPosition)
        at = LoadPortField<LongPt>(&CurrentPort()->penLocation);
    // Sent for each string because SelectPen uses the same foreground colour for the pen.
    procs->setForeColor(&gPlay.textColor);
    WriteTransform();
    procs->drawText(0, nullptr, &at, static_cast<int16_t>(count), reinterpret_cast<const char*>(p.Bytes(first)));
}

// The device-independent bitmap after `words` parameter words, given the
// image header of a paint image in the 12 bytes before it and drawn.
void PlayBitmap(const MetafileRecord* record, int32_t words, const LongRect& destination)
{
    int32_t dib = kRecordHeader + 2 * words;
    // There must be room for the 12-byte header between the record header and the bitmap, and for
    // the full bitmap header after it. With 8 parameter words the bitmap starts at 22 and the
    // paint header occupies bytes 10 to 21.
    if (dib - 12 < kRecordHeader || dib + 40 > record->length)
        return;
    // The cast relies on the record being PlayRecords' own copy. Writing the header destroys the
    // parameter words just before the bitmap, so callers must work out the destination before
    // calling.
    auto* bytes = const_cast<uint8_t*>(record->bytes);
    BITMAPINFOHEADER info;
    std::memcpy(&info, bytes + dib, sizeof info);
    // The limits on the depth keep the shift below within range, and a positive width keeps the
    // row size meaningful.
    if (info.biWidth <= 0 || info.biBitCount == 0 || info.biBitCount > 32)
        return;
    uint32_t colours = info.biBitCount <= 8 ? (info.biClrUsed ? info.biClrUsed : 1u << info.biBitCount) : 0u;
    if (colours > 256)
        return;
    // Counted from the start of the paint header: 12 bytes of it, 40 of BITMAPINFOHEADER and 4 for
    // each colour. An 8-bit image with a full table has its bits at 52 + 1024 = 1076.
    uint32_t bitsOffset = 52 + 4 * colours;
    // Rows are padded to 32 bits: 10 pixels of 1 bit take 4 bytes, and 33 pixels take 8.
    uint32_t rowBytes = ((static_cast<uint32_t>(info.biWidth) * info.biBitCount + 31) / 32) * 4;
    uint8_t header[12] = {};
    std::memcpy(header, &bitsOffset, 4);
    header[4] = static_cast<uint8_t>(rowBytes);
    header[5] = static_cast<uint8_t>(rowBytes >> 8);
    header[8] = static_cast<uint8_t>(colours);
    header[9] = static_cast<uint8_t>(colours >> 8);
    std::memcpy(bytes + dib - 12, header, sizeof header);
    if (!gPlay.ignore)
        LivePortProcs()->drawPixMap(2, &destination, reinterpret_cast<const PaintObjectData*>(bytes + dib - 12));
}

void PlayShapes(uint16_t function, const Params& p)
{
    PortProcTable* procs = LivePortProcs();
    // Comes before the ignore test, so the transform is written at the first shape even if that
    // shape itself is skipped.
    WriteTransform();
    if (gPlay.ignore)
        return;
    switch (function) {
    case kPolygon: DrawPoints(p, 1, p.Word(0), ShapeVerbs()); break;
    case kPolyline: DrawPoints(p, 1, p.Word(0), 1); break;
    case kPolyPolygon: {
        int32_t polygons = p.Word(0);
        if (polygons <= 0 || polygons >= p.Count())
            return;
        // The point counts of the polygons come first, then the points of all of them in one run.
        // With 2 polygons of 3 and 4 points, the points start at word 3 and the second polygon at
        // word 9.
        int32_t at = 1 + polygons;
        for (int32_t i = 0; i < polygons; ++i) {
            int32_t n = p.Word(1 + i);
            // A bad count also makes the start of every later polygon unknown, so the rest of the
            // record is given up.
            if (n <= 0 || at + 2 * n > p.Count())
                return;
            DrawPoints(p, at, n, ShapeVerbs());
            at += 2 * n;
        }
        break;
    }
    case kRectangle: {
        LongRect r = RectOf(p.Word(3), p.Word(2), p.Word(1), p.Word(0));
        procs->rect(ShapeVerbs(), &r);
        break;
    }
    case kEllipse: {
        LongRect r = RectOf(p.Word(3), p.Word(2), p.Word(1), p.Word(0));
        procs->oval(ShapeVerbs(), &r);
        break;
    }
    case kRoundRect: {
        // Words 0 and 1 hold the height and width of the corner ellipse, so the rectangle starts
        // two words later than in the plain case.
        LongRect r = RectOf(p.Word(5), p.Word(4), p.Word(3), p.Word(2));
        procs->roundRect(ShapeVerbs(), &r, Whole(p.Word(1)), Whole(p.Word(0)));
        break;
    }
    case kArc:
    case kPie: {
        LongRect r = RectOf(p.Word(7), p.Word(6), p.Word(5), p.Word(4));
        Fixed start = ArcAngle(r, p.Word(3), p.Word(2));
        Fixed end = ArcAngle(r, p.Word(1), p.Word(0));
        Fixed extent = end - start;
        // Brings the sweep into a single positive turn: from 300 to 30 degrees the difference is
        // -270, which becomes 90.
        if (extent < 0)
            extent += kFixedTwoPi;
        // An arc is an open line and is framed whatever brush is selected; a pie follows pen and
        // brush.
        if (function == kArc)
            procs->arc(1, &r, start, extent);
        else
            procs->wedge(ShapeVerbs(), &r, start, extent);
        break;
    }
    default: break;
    }
}

void CloseTable(MetafileObject* table, int16_t count)
{
    for (int16_t i = 0; i < count; ++i)
        DisposeEntry(&table[i]);
}

// Assembles the value from bytes, lowest first, so the data may start at any address.
uint16_t ReadU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t ReadU32(const uint8_t* at)
{
    return static_cast<uint32_t>(ReadU16(at)) | static_cast<uint32_t>(ReadU16(at + 2)) << 16;
}

// Walks the records and hands each to proc. It owns the object table and the record buffer for the
// length of the play. The caller guarantees a full metafile header; a header with an unusable type
// or object count means nothing is played.
void PlayRecords(const uint8_t* data, int32_t size, PSMetafileRecordProc proc, uint8_t* stopped)
{
    uint16_t type = ReadU16(data);
    uint16_t objects = ReadU16(data + 10);
    // The metafile ends where its header says, or where its bytes do.
    uint64_t declared = static_cast<uint64_t>(ReadU32(data + 6)) * 2;
    if (declared >= kMetaHeaderSize && declared < static_cast<uint64_t>(size))
        size = static_cast<int32_t>(declared);
    uint32_t largest = ReadU32(data + 12);
    // The upper limit is there because table counts and indexes are passed on as int16_t.
    if ((type != 0 && type != 1) || objects == 0 || objects > 0x7FFF)
        return;
    // A record can be no larger than the data that holds it.
    if (largest > static_cast<uint32_t>(size) / 2)
        largest = static_cast<uint32_t>(size) / 2;
    Handle tableHandle = NewHandle(static_cast<int32_t>(sizeof(MetafileObject) * objects), 0);
    Handle buffer = NewHandleCore(static_cast<int32_t>(largest * 2 + 4), 0);
    if (!tableHandle || !buffer) {
        if (tableHandle)
            DisposeHandle(tableHandle);
        if (buffer)
            DisposeHandle(buffer);
        return;
    }
    auto* table = static_cast<MetafileObject*>(HLock(tableHandle));
    // Zeroed entries have no data handle, which is what CreateObject takes for free and CloseTable
    // passes over.
    std::memset(table, 0, sizeof(MetafileObject) * objects);
    auto* bytes = static_cast<uint8_t*>(HLock(buffer));
    int32_t capacity = static_cast<int32_t>(largest * 2 + 4);

    DrawPort* port = CurrentPort();
    HFONT keptFont = 0;
    if (port->dc) {
        // SelectObject answers the font it replaces, so the system font is selected briefly just
        // to learn the current one, which is then put back.
        keptFont = static_cast<HFONT>(SelectObject(port->dc, GetStockObject(SYSTEM_FONT)));
        SelectObject(port->dc, keptFont);
    }
    gPlay.transformPending = 1;
    int16_t inUse = 0;
    int32_t at = kMetaHeaderSize;
    while (size - at >= kRecordHeader) {
        uint32_t words = ReadU32(data + at);
        // A size below 3 words cannot hold the header, and a size of 0 would keep the loop in
        // place for ever. The comparison with the remaining data is made in words, before doubling
        // could overflow.
        if (words < 3 || words > static_cast<uint32_t>(size - at) / 2 || words * 2 > static_cast<uint32_t>(capacity))
            break; // a damaged record ends the play
        int32_t length = static_cast<int32_t>(words * 2);
        // Each record is played from a private copy, because PlayBitmap writes into it; the
        // caller's metafile stays unchanged.
        std::memcpy(bytes, data + at, static_cast<size_t>(length));
        MetafileRecord record{bytes, length};
        if (proc(&record, table, &inUse, static_cast<int16_t>(objects))) {
            *stopped = 1;
            break;
        }
        at += length;
    }
    port = CurrentPort();
    // Has to happen before CloseTable: the fonts there may still be selected in this device
    // context, and GDI would not delete them.
    if (port && port->dc && keptFont)
        SelectObject(port->dc, keptFont);
    CloseTable(table, static_cast<int16_t>(objects));
    DisposeHandle(tableHandle);
    DisposeHandle(buffer);
}

// Width, height and the ignore and position flags for a new play.
void BeginObjectPlay(const LongRect& window)
{
    gPlay.ignore = 0;
    gPlay.updateCurrentPosition = 0;
    gPlay.width = window.right - window.left;
    gPlay.height = window.bottom - window.top;
}

} // namespace

MetafilePlayState* MetafilePlaying()
{
    return &gPlay;
}

uint8_t PlayMetafileAsPostScript(const uint8_t* data, int32_t size, const LongRect* rect, PSMetafileRecordProc proc)
{
    if (!data || !rect || !proc || size < 4)
        return 0;
    // A placeable metafile has an extra header in front of the standard one. Its bounding box is
    // noted in the output but does not affect the scale, which comes from the object's rectangle;
    // the header is then stepped over.
    if (ReadU32(data) == kPlaceableMetafileKey && size >= static_cast<int32_t>(kPlaceableHeaderSize)) {
        WriteCommentWith("mf bbox:", {static_cast<int16_t>(ReadU16(data + 6)), static_cast<int16_t>(ReadU16(data + 8)),
                                      static_cast<int16_t>(ReadU16(data + 10)), static_cast<int16_t>(ReadU16(data + 12))});
        data += kPlaceableHeaderSize;
        size -= static_cast<int32_t>(kPlaceableHeaderSize);
    }
    // Leaves the current matrix on the PostScript operand stack until the setmatrix below takes
    // it. Whatever is sent in between must leave the stack balanced. The line goes out even when
    // no records are played, so the pair always matches.
    PSWriteLine("matrix currentmatrix");
    PSWriteTranslate(rect->left, rect->top);
    // Starts neutral, so that arcs are mirrored only after WriteTransform has met a negative
    // vertical scale in this metafile.
    gPlay.yDirection = 0;
    uint8_t stopped = 0;
    if (size >= kMetaHeaderSize)
        PlayRecords(data, size, proc, &stopped);
    PSWriteLine("setmatrix");
    gPlay.yDirection = 0;
    return stopped;
}

// Carries out one record. State records change gPlay or the port, create and delete records
// maintain the table, drawing records write the transform first and then draw, and several others
// just leave a comment in the output. It answers 0 in every case, so it never stops a play.
uint8_t PSMetafileRecord(const MetafileRecord* record, MetafileObject* table, int16_t* inUse, int16_t count)
{
    if (!record || !record->bytes || record->length < kRecordHeader || !table || !inUse)
        return 0;
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    if (!procs || !port)
        return 0;
    Params p(record);
    uint16_t function = ReadU16(record->bytes + 4);
    switch (function) {
    case kSaveDC: PSWriteComment("SaveDC"); break;
    case kRestoreDC: PSWriteComment("RestoreDC"); break;
    case kCreatePenIndirect: CreateCopy(p, table, inUse, count, kMetaObjectPen, 10); break;
    case kCreateBrushIndirect: CreateCopy(p, table, inUse, count, kMetaObjectBrush, 8); break;
    case kCreateFontIndirect: CreateCopy(p, table, inUse, count, kMetaObjectFont, kLogFontSize); break;
    case kCreatePalette: CreateCopy(p, table, inUse, count, kMetaObjectPalette, p.BytesFrom(0)); break;
    case kDIBCreatePatternBrush: CreatePattern(p, table, inUse, count, true); break;
    case kCreatePatternBrush: CreatePattern(p, table, inUse, count, false); break;
    case kCreateBrush:
        PSWriteLine("%%createbrush");
        // A placeholder: the object is not used, but it must occupy its slot, or the indexes in
        // later select and delete records would point to the wrong entries.
        CreateObject(table, inUse, count, kMetaObjectFree, nullptr, 0);
        break;
    case kCreateBitmapIndirect:
        PSWriteLine("%%createbitmapindirect");
        CreateObject(table, inUse, count, kMetaObjectFree, nullptr, 0);
        break;
    case kCreateRegion:
        PSWriteLine("%%createregion");
        CreateObject(table, inUse, count, kMetaObjectFree, nullptr, 0);
        break;
    case kCreateBitmap: CreateObject(table, inUse, count, kMetaObjectFree, nullptr, 0); break;
    case kDeleteObject: {
        int16_t index = p.Word(0);
        // The number in use goes down only for an occupied slot, so deleting an empty or invalid
        // index changes nothing.
        if (index >= 0 && index < count && table[index].data) {
            DisposeEntry(&table[index]);
            --*inUse;
        }
        break;
    }
    case kSelectObject: PlaySelect(p, table, count); break;
    case kSetBkMode: gPlay.backgroundMode = p.Word(0); break;
    case kSetMapMode: WriteCommentWith("MapMode:", {p.Word(0)}); break;
    case kSetROP2: procs->setPenMode(PenModeOfROP2(p.Word(0))); break;
    // Windows mode 2 is the winding rule; everything else is played as even-odd.
    case kSetPolyFillMode: procs->setFillRule(p.Word(0) == 2 ? 1 : 0); break;
    case kSetStretchBltMode: PSWriteLine("%%stretchbltmode"); break;
    case kSetTextCharExtra: PSWriteLine("%%settextcharextra"); break;
    case kSetTextJustification: PSWriteLine("%%settextjustification"); break;
    case kExcludeClipRect: PSWriteLine("%%ExcludeClipRect"); break;
    case kIntersectClipRect: PSWriteLine("%%IntersectClipRect"); break;
    case kFloodFill: PSWriteLine("%%FloodFill"); break;
    case kDrawText: PSWriteLine("%%DrawText"); break;
    case kChord: PSWriteLine("%%Chord"); break;
    case kSetDIBitsToDevice: PSWriteLine("%%setdibtodev"); break;
    case kRegion12A:
    case kRegion12B:
    case kRegion228:
    case kRegion429: PSWriteLine("%%region command"); break;
    case kSetTextAlign: PlayTextAlign(p.Word(0)); break;
    // Kept here rather than sent to the port, whose background colour is also used for the solid
    // brush.
    case kSetBkColor: gPlay.backColor = ColorOfColorRef(p.Long(0)); break;
    case kSetTextColor: gPlay.textColor = ColorOfColorRef(p.Long(0)); break;
    case kSetWindowOrg:
        PSWriteComment("Window Org");
        // Word 0 is y and LongPt begins with the vertical coordinate, so the words go in
        // unswapped.
        gPlay.windowOrigin = LongPt{Whole(p.Word(0)), Whole(p.Word(1))};
        break;
    case kSetWindowExt: {
        int16_t y = p.Word(0), x = p.Word(1);
        WriteCommentWith("Window Ext:", {x, y});
        // Page units per metafile unit: an object 144 wide with a window extent of 1000 gives
        // 0.144. A negative extent gives a negative factor, which WriteTransform takes as a
        // reversed axis.
        gPlay.sh = FixDiv(gPlay.width, Whole(x));
        gPlay.sv = FixDiv(gPlay.height, Whole(y));
        // Overrides the result of dividing by zero with the value that WriteTransform reads as "no
        // scale".
        if (x == 0)
            gPlay.sh = 0;
        if (y == 0)
            gPlay.sv = 0;
        break;
    }
    // Noted but not applied, since the object's rectangle already decides the size on the page.
    case kSetViewportExt: WriteCommentWith("Viewport Ext:", {p.Word(1), p.Word(0)}); break;
    case kOffsetWindowOrg: WriteCommentWith("Offset Window Org:", {p.Word(1), p.Word(0)}); break;
    case kScaleWindowExt: WriteCommentWith("Scale Window Ext:", {p.Word(1), p.Word(0)}); break;
    // Sets the starting point for the next line record, and for text when TA_UPDATECP is on.
    case kMoveTo: port->penLocation = LongPt{Whole(p.Word(0)), Whole(p.Word(1))}; break;
    case kLineTo: {
        WriteTransform();
        if (gPlay.ignore)
            break;
        // Verb 1 is the frame: the pen is prepared first, then the path is built from the current
        // position to the record's point, and the paint operation strokes it.
        PSPrepareVerb(1);
        port = CurrentPort();
        LongPt pen = LoadPortField<LongPt>(&port->penLocation);
        PSWriteMoveTo(pen.h, pen.v);
        PSWriteLineSegment(Whole(p.Word(1)), Whole(p.Word(0)));
        PSWritePaintOp(1, 0);
        break;
    }
    case kPolygon:
    case kPolyline:
    case kPolyPolygon:
    case kRectangle:
    case kEllipse:
    case kRoundRect:
    case kArc:
    case kPie: PlayShapes(function, p); break;
    case kPatBlt: {
        procs->setForeColor(&gPlay.textColor);
        procs->setBackColor(&gPlay.backColor);
        procs->setPenSize(0, 0);
        WriteTransform();
        if (gPlay.ignore)
            break;
        // Words 0 and 1 hold the raster operation, which is not consulted; the block is filled
        // with the current fill pattern. x 10, y 20, w 30 and h 5 give a rectangle from (10, 20)
        // to (40, 25).
        int32_t x = p.Word(5), y = p.Word(4), w = p.Word(3), h = p.Word(2);
        LongRect r = RectOf(x, y, x + w, y + h);
        procs->rect(2, &r);
        break;
    }
    case kTextOut: PlayText(p, false); break;
    case kExtTextOut: PlayText(p, true); break;
    case kDIBBitBlt: {
        WriteTransform();
        int32_t x = p.Word(7), y = p.Word(6), w = p.Word(5), h = p.Word(4);
        // The destination is complete before the call starts, which matters: the paint header
        // written inside covers words 2 to 7, including these four. The same holds for the two
        // stretch records below.
        PlayBitmap(record, 8, RectOf(x, y, x + w, y + h));
        break;
    }
    case kStretchBlt: {
        WriteTransform();
        int32_t x = p.Word(9), y = p.Word(8), w = p.Word(7), h = p.Word(6);
        PlayBitmap(record, 10, RectOf(x, y, x + w, y + h));
        break;
    }
    case kStretchDIBits: {
        WriteTransform();
        int32_t x = p.Word(10), y = p.Word(9), w = p.Word(8), h = p.Word(7);
        PlayBitmap(record, 11, RectOf(x, y, x + w, y + h));
        break;
    }
    case kEscape: PlayEscape(p); break;
    default: break;
    }
    return 0;
}

// The object's data is the metafile itself. Its rectangle, converted to Fixed, gives both the
// position and the target size of the play.
int32_t PSDrawMetafileObject(int16_t, int16_t object)
{
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    int32_t size = static_cast<int32_t>(GetObjectDataSize(object));
    if (!data || size <= 0)
        return 0;
    LongRect bounds{}, window{};
    GetObjectLongRect(&bounds, object);
    LongRectToFixedRect(&bounds, &window);
    BeginObjectPlay(window);
    PlayMetafileAsPostScript(data, size, &window, PSMetafileRecord);
    // Turns back on what WriteTransform may have switched off for a reversed y axis, so that later
    // objects on the page are not affected.
    PSWriteLine("1 id");
    PSWriteLine("1 fd");
    return 0;
}

namespace {

constexpr int kOleGetMetafileExport = 48;
constexpr FourCharCode kOleObjectTool = FourCharCodeOf("MOLE");

// Must match the library function exactly, including the RECT passed by value, because the pointer
// is cast to this type without a check.
typedef HGLOBAL (*GetMetafileProc)(RECT r, int16_t object, const char* fileName);

// The OLE object's picture from the OLE library, drawn with the tables the
// PostScript procedures replaced (the object's own drawing must not write
// PostScript while it records the metafile); 0 when there is none.
HGLOBAL OleObjectPicture(int16_t object)
{
    FARPROC proc = OleLibraryProc(kOleGetMetafileExport);
    ObjectDrawTable* replacedDraw = PSReplacedObjectDrawProcs();
    DrawHookTable* replacedHooks = PSReplacedDrawHooks();
    // Tested before any table is touched, so an early return leaves nothing to undo.
    if (proc == nullptr || replacedDraw == nullptr || replacedHooks == nullptr)
        return 0;
    ObjectDrawTable* liveDraw = LiveObjectDrawProcs();
    DrawHookTable* liveHooks = LiveDrawHooks();
    // Full copies of the live tables, from which they are restored after the call.
    ObjectDrawTable postScriptDraw = *liveDraw;
    DrawHookTable postScriptHooks = *liveHooks;
    *liveDraw = *replacedDraw;
    // The link field keeps the live table's value, so the swap exchanges the procedures without
    // disturbing the chain.
    liveDraw->link = postScriptDraw.link;
    *liveHooks = *replacedHooks;
    liveHooks->link = postScriptHooks.link;
    // The tables stay swapped for just this call. The block it returns belongs to the caller,
    // which has to free it.
    HGLOBAL block = WinplatProcCast<GetMetafileProc>(proc)(RECT{}, object, nullptr);
    *liveDraw = postScriptDraw;
    *liveHooks = postScriptHooks;
    return block;
}

} // namespace

int32_t PSDrawExternalObject(int16_t verb, int16_t object)
{
    ObjectDrawTable* replaced = PSReplacedObjectDrawProcs();
    if (!replaced)
        return 0;
    // Other external objects are passed to the procedure that was installed before the PostScript
    // one. The test for an id in use comes first, so that no record is read for an unused id.
    if (!IsObjectIdInUse(object) || GetObjectRecord(object)->toolCode != kOleObjectTool)
        return ObjectDrawSlot(replaced, kDrawSlotExternal)(verb, object);
    HGLOBAL block = OleObjectPicture(object);
    if (block == 0)
        return 0;
    // The size is checked before the block is read as a METAFILEPICT; a smaller one leaves the
    // picture empty, and nothing is drawn.
    const auto* locked = GlobalSize(block) >= sizeof(METAFILEPICT) ? static_cast<const METAFILEPICT*>(GlobalLock(block))
                                                                     : nullptr;
    METAFILEPICT picture{};
    if (locked != nullptr) {
        // Copied out so that the block can be unlocked at once.
        picture = *locked;
        GlobalUnlock(block);
    }
    HGLOBAL bits = picture.hMF != 0 ? GetMetaFileBits(picture.hMF) : 0;
    if (bits != 0) {
        WriteCommentWith("X,Y Ext:", {picture.xExt, picture.yExt});
        LongRect bounds{}, window{};
        GetObjectLongRect(&bounds, object);
        LongRectToFixedRect(&bounds, &window);
        BeginObjectPlay(window);
        const auto* data = static_cast<const uint8_t*>(GlobalLock(bits));
        if (data != nullptr)
            PlayMetafileAsPostScript(data, static_cast<int32_t>(GlobalSize(bits)), &window, PSMetafileRecord);
        GlobalUnlock(bits);
        // The bits are all that is left of the metafile once taken out.
        GlobalFree(bits);
        PSWriteLine("1 id");
        PSWriteLine("1 fd");
    }
    // Freed whether or not the picture could be played, as OleObjectPicture leaves the block to
    // this function.
    GlobalFree(block);
    return 0;
}
