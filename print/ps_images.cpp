// Pixel images as hexadecimal PostScript.
#include "print/ps_images.h"

#include <cstring>

#include "core/cursors.h"
#include "core/events.h"
#include "basalt/offscreen_pixmap.h"
#include "document/object_table.h"
#include "print/ps_port.h"
#include "render/object_draw_table.h"
#include "shapes/effects/object_frames.h"
#include "print/output_stream.h"
#include "print/output_writers.h"
#include "print/print_job.h"
#include "print/printer_records.h"
#include "print/ps_color.h"
#include "print/ps_writer.h"
#include "render/draw_port.h"
#include "render/gdi_bitmap_procs.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"

namespace {

// Writes pixel images as hexadecimal digits, either as printed images or as a preview inside
// PostScript comments. PSDrawPaintObject decides whether a paint object is drawn whole, cropped to
// the page or replaced by its attached text. PSDrawPixMap has ReadPSImage check the stored image,
// then sends one-bit images to PSWriteImageMask and deeper ones to PSWriteImage. Rows are read at
// a stride padded to four bytes, and the padding is kept out of the pixel data.
constexpr int16_t kKindRGB = 3;
// A one-bit preview line carries at most this many bitmap bytes, which is 510 digits.
constexpr int32_t kPreviewPieceBytes = 255;
constexpr int32_t kPreviewLineBytes = 42;

struct Rgb8 {
    uint8_t red, green, blue;
};

Rgb8 PaletteColor(const PSPaletteBlock* palette, uint32_t index)
{
    // An index outside the table gives black instead of reading past it.
    if (!palette || !palette->colors || static_cast<int64_t>(index) >= palette->entries)
        return Rgb8{0, 0, 0};
    const RGBQUAD& q = palette->colors[index];
    return Rgb8{q.rgbRed, q.rgbGreen, q.rgbBlue};
}

// The pixel at p of a 16-, 24- or 32-bit row.
Rgb8 DirectPixel(const uint8_t* p, int16_t depth)
{
    if (depth == 16) {
        // Five bits each of red, green and blue, low byte first. Each channel is moved to the top
        // of a 16-bit word and its high byte kept, so 0x7FFF gives 248, 248, 248 and not 255.
        uint16_t v = static_cast<uint16_t>(p[0] | p[1] << 8);
        auto high = [](uint32_t channel) { return static_cast<uint8_t>((channel & 0xFFFF) >> 8); };
        return Rgb8{high((v & 0x7C00u) << 1), high((v & 0x03E0u) << 6), high(static_cast<uint32_t>(v) << 11)};
    }
    // The bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
    return Rgb8{p[2], p[1], p[0]};
}

// Up to 8 bits a step is one byte, which may hold several pixels; above that it is one whole
// pixel, 3 bytes at 24 bits.
int32_t BytesPerStep(int16_t depth)
{
    return depth <= 8 ? 1 : depth / 8;
}

uint8_t Grey(const Rgb8& c)
{
    // The weights add up to 100, so white stays 255; pure green gives 15045 / 100 = 150.
    return static_cast<uint8_t>((30 * c.red + 59 * c.green + 11 * c.blue) / 100);
}

void WriteColor(const Rgb8& c, bool grey)
{
    if (grey) {
        PSWriteHexByte(Grey(c));
        return;
    }
    PSWriteHexByte(c.red);
    PSWriteHexByte(c.green);
    PSWriteHexByte(c.blue);
}

// The pixels of the byte at offset o of a row of 2, 4 or 8 bits, from its
// high bits, while fewer than width pixels were written; written counts them.
void WritePackedPixels(uint8_t byte, int16_t depth, const PSPaletteBlock* palette, int32_t width,
                       int32_t* written, bool grey)
{
    int perByte = 8 / depth;
    uint32_t mask = (1u << depth) - 1;
    // At 4 bits the byte 0xA3 gives index 10, then 3. The count runs on through the row, so the
    // unused bits after the last pixel write nothing.
    for (int k = 0; k < perByte && *written < width; ++k) {
        uint32_t index = (static_cast<uint32_t>(byte) >> (8 - depth * (k + 1))) & mask;
        WriteColor(PaletteColor(palette, index), grey);
        ++*written;
    }
}

bool RowsMustStop()
{
    return UserAbortRequested() || PrintJobFailed();
}

// Leaves a save and a clip open, which EndClippedImage must close. It also hands back the
// destination in fixed point for the placement operands.
void BeginClippedImage(const LongRect* destination, LongRect* fixedRect)
{
    LongRectToFixedRect(destination, fixedRect);
    PSWriteSave();
    PSWriteClipBegin();
    PSWriteRect(fixedRect);
    PSWriteClipApply(1);
}

void EndClippedImage()
{
    PSWriteClipEnd();
    PSWriteRestore();
}

// w h, the destination's width, height, left and top, and the operator.
void WriteImagePlacement(int32_t w, int32_t h, const LongRect& rect, const char* op)
{
    PSWriteLong(w);
    PSWriteLong(h);
    PSWriteFixed(rect.right - rect.left);
    PSWriteFixed(rect.bottom - rect.top);
    PSWriteFixed(rect.left);
    PSWriteFixed(rect.top);
    PSWriteLine(op);
}

// Images print in grey on a printer whose PPD page set-up says it is not a
// colour device.
bool GreyImages()
{
    PortProcTable* procs = LivePortProcs();
    if (!procs || !procs->getDeviceKind || procs->getDeviceKind() != kStreamPrinter)
        return false;
    PageRecord page{};
    // If the page record cannot be read, images stay in colour.
    return ReadPageRecord(&page) && page.useDriver == 0 && (page.flags & kPageNotColour);
}

} // namespace

bool ReadPSImage(const PaintObjectData* image, PSImageFacts* out)
{
    if (!image || !out)
        return false;
    uint32_t available = PaintImageBytesAvailable(image);
    if (available < sizeof(PaintObjectData))
        return false;
    // Copied out so that the fields can be read whatever the alignment of the image.
    PaintObjectData header;
    std::memcpy(&header, image, sizeof header);
    const BITMAPINFOHEADER& info = header.info;
    int16_t depth = static_cast<int16_t>(info.biBitCount);
    // Sizes must fit the 16-bit source rectangle built in PSDrawPixMap. A height of zero or below
    // is refused as well.
    if (info.biSize < sizeof(BITMAPINFOHEADER) || info.biWidth <= 0 || info.biHeight <= 0 || info.biWidth > 0x7FFF
        || info.biHeight > 0x7FFF)
        return false;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    // Rounded up to whole 32-bit words: 10 pixels of 4 bits are 40 bits, hence 8 bytes. The 64-bit
    // arithmetic keeps the size check below from wrapping.
    uint64_t rowBytes = ((static_cast<uint64_t>(info.biWidth) * depth + 31) / 32) * 4;
    if (header.bitsOffset < sizeof(PaintObjectData)
        || static_cast<uint64_t>(header.bitsOffset) + rowBytes * static_cast<uint64_t>(info.biHeight) > available)
        return false;
    auto* bytes = reinterpret_cast<const uint8_t*>(image);
    out->width = info.biWidth;
    out->height = info.biHeight;
    out->depth = depth;
    out->rowBytes = static_cast<int32_t>(rowBytes);
    // The pixels and colours are not copied, so the image must stay in place as long as the facts
    // are used.
    out->bits = bytes + header.bitsOffset;
    out->palette.colorCount = static_cast<int16_t>(header.colorCount);
    out->palette.colors = reinterpret_cast<const RGBQUAD*>(bytes + kPaintColorTableOffset);
    uint32_t room = (header.bitsOffset - kPaintColorTableOffset) / sizeof(RGBQUAD);
    // A count of 0 means the full table for the depth, 256 colours at 8 bits. The result is then
    // cut to what fits before the pixels: 64 bytes of table give 16 entries, and higher indexes
    // print black.
    uint32_t used = info.biClrUsed ? info.biClrUsed : (depth <= 8 ? 1u << depth : 0u);
    out->palette.entries = static_cast<int32_t>(used < room ? used : room);
    return true;
}

void PSDrawPixMap(int16_t verb, const LongRect* destination, const PaintObjectData* image)
{
    if (!(verb & 2) || !destination)
        return;
    PSImageFacts facts;
    DrawPort* port = CurrentPort();
    if (!port || !ReadPSImage(image, &facts))
        return;
    RECT source{0, 0, static_cast<int16_t>(facts.width), static_cast<int16_t>(facts.height)};
    // A one-bit image takes its two colours from the port; its own colour table is not used.
    if (facts.depth <= 1) {
        ColorStruct fore = LoadPortField<ColorStruct>(&port->foreColor);
        ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
        PSWriteImageMask(facts.bits, &source, destination, &fore, &back, port->penMode);
        return;
    }
    PSWriteImage(facts.bits, &source, destination, facts.depth, &facts.palette, kKindRGB);
}

void PSWriteImageMask(const uint8_t* bits, const RECT* source, const LongRect* destination,
                      const ColorStruct* fore, const ColorStruct* back, int16_t mode)
{
    if (!bits || !source || !destination || !fore || !back)
        return;
    int32_t w = source->right - source->left, h = source->bottom - source->top;
    if (w <= 0 || h <= 0)
        return;
    LongRect rect;
    BeginClippedImage(destination, &rect);
    // The low two bits of mode choose the colours and bit 2 the polarity. Mode 0 fills the ground
    // with the back colour and paints the fore colour over it; mode 3 paints only the back colour,
    // with no ground; mode 7 does the same with the bits as stored.
    int16_t transfer = static_cast<int16_t>(mode & 3);
    const ColorStruct* paint = transfer == 3 ? back : fore;
    const ColorStruct* under = transfer == 3 ? fore : back;
    PSWritePatternColor(paint);
    // The ground has to be laid before the mask, which would otherwise be covered.
    if (transfer == 0) {
        PSWriteBackColor(under);
        PSWriteRect(&rect);
        PSWriteLine("ef");
    }
    int32_t rowBytes = ((w + 31) / 32) * 4;
    // Only the bytes that hold pixels are written, while the reading advances by the padded row:
    // 33 pixels write 5 bytes of every 8.
    int32_t dataBytes = (w + 7) / 8;
    WriteImagePlacement(w, h, rect, "ik");
    bool asStored = (mode & 4) != 0;
    for (int32_t row = 0; row < h; ++row) {
        // Breaking out still reaches EndClippedImage, so the save and the clip are closed even for
        // a cancelled job.
        if (RowsMustStop())
            break;
        SpinBusyCursor();
        const uint8_t* at = bits + static_cast<int64_t>(row) * rowBytes;
        if (asStored)
            PSWriteHexBytes(at, dataBytes);
        else
            PSWriteHexBytesInverted(at, dataBytes);
        PSNewLine();
    }
    EndClippedImage();
}

void PSWriteImage(const uint8_t* bits, const RECT* source, const LongRect* destination, int16_t depth,
                  const PSPaletteBlock* palette, int16_t kind)
{
    if (!bits || !source || !destination || depth < 2 || depth > 32)
        return;
    int32_t w = source->right - source->left, h = source->bottom - source->top;
    if (w <= 0 || h <= 0)
        return;
    LongRect rect;
    BeginClippedImage(destination, &rect);
    int32_t rowBytes = ((depth * w + 31) / 32) * 4;
    // Used only for depths of 16 and more, where a row is a whole number of bytes. Packed rows are
    // limited by the pixel count instead.
    int32_t dataBytes = (depth * w) / 8;
    PSWriteCommentStart("BitData:", 8);
    PSWriteLong(rowBytes);
    PSWriteShort(depth);
    PSNewLine();
    bool grey = GreyImages();
    // The operator must agree with the data: "im" goes with one grey byte for each pixel, the
    // colour operators with three.
    WriteImagePlacement(w, h, rect, grey ? "im" : (kind == kKindRGB ? "c3" : "c4"));
    int32_t step = BytesPerStep(depth);
    for (int32_t row = 0; row < h; ++row) {
        if (RowsMustStop())
            break;
        SpinBusyCursor();
        PollPrintAbort();
        const uint8_t* at = bits + static_cast<int64_t>(row) * rowBytes;
        int32_t written = 0;
        for (int32_t o = 0; o < rowBytes; o += step) {
            bool lineBreak = false;
            // These breaks only keep lines short. In colour, 21 bytes of 4-bit data are 42 pixels,
            // or 252 digits, the same as the 42 pixels allowed at 8 bits and above.
            if (o != 0) {
                if (grey)
                    lineBreak = o % 125 == 0;
                else if (depth < 8)
                    lineBreak = o % 21 == 0;
                else
                    lineBreak = (o / step) % 42 == 0;
            }
            if (lineBreak)
                PSNewLine();
            // The loop also passes over the row's padding, where neither branch writes. One 24-bit
            // pixel has a 4-byte row but 3 data bytes, so offset 3 is skipped.
            if (depth <= 8)
                WritePackedPixels(at[o], depth, palette, w, &written, grey);
            else if (o < dataBytes)
                WriteColor(DirectPixel(at + o, depth), grey);
        }
        PSNewLine();
    }
    EndClippedImage();
}

// Returns the number of rows written, 0 when the arguments are refused. Every line starts with
// "%", so that a PostScript interpreter skips it.
int16_t PSWriteImageHex(const uint8_t* bits, int16_t rows, int16_t width, int16_t depth,
                        const PSPaletteBlock* palette)
{
    if (!bits || rows <= 0 || width <= 0)
        return 0;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return 0;
    int32_t rowBytes = ((width * depth + 31) / 32) * 4;
    // Rounded up, because the last byte may be only partly used: 10 one-bit pixels take 2 bytes.
    int32_t dataBytes = (width * depth + 7) / 8;
    int32_t step = BytesPerStep(depth);
    int16_t written = 0;
    for (int16_t row = 0; row < rows; ++row, ++written) {
        SpinBusyCursor();
        const uint8_t* at = bits + static_cast<int64_t>(row) * rowBytes;
        if (depth == 1) {
            for (int32_t left = dataBytes, from = 0; left > 0;) {
                int32_t piece = left < kPreviewPieceBytes ? left : kPreviewPieceBytes;
                WriteOutput("%", 1);
                PSWriteHexBytes(at + from, piece);
                // The last piece leaves its line end to the one after the row. A row of 300 bytes
                // gives lines of 255 and 45.
                if (left > kPreviewPieceBytes)
                    PSNewLine();
                left -= piece;
                from += piece;
            }
        } else {
            int32_t pixels = 0;
            for (int32_t o = 0; o < dataBytes; o += step) {
                // Breaks fall where the step lands on a multiple of 42: every 14 pixels at 24
                // bits, but every 84 bytes, or 21 pixels, at 32 bits.
                if (o % kPreviewLineBytes == 0) {
                    if (o != 0)
                        PSNewLine();
                    WriteOutput("%", 1);
                }
                if (depth <= 8)
                    WritePackedPixels(at[o], depth, palette, width, &pixels, false);
                else
                    WriteColor(DirectPixel(at + o, depth), false);
            }
        }
        PSNewLine();
    }
    return written;
}

namespace {

// Calls the pixel-image drawing procedure that was in the table before the PostScript one took its
// place; 0 when no table was saved.
int32_t DrawBySavedProcedure(int16_t verb, int16_t object)
{
    ObjectDrawTable* replaced = PSReplacedObjectDrawProcs();
    if (!replaced)
        return 0;
    return ObjectDrawSlot(replaced, kDrawSlotPixMap)(verb, object);
}

// The text object a paint object carries as a text effect, 0 when none.
int16_t AttachedText(const ObjectRecord* record)
{
    // The link counts only when it leads to a text object that is in use.
    int16_t linked = record->linked;
    if (linked == 0 || !IsObjectIdInUse(linked))
        return 0;
    const ObjectRecord* text = GetObjectRecord(linked);
    return text && text->kind == kKindText ? linked : 0;
}

} // namespace

int32_t PSDrawPaintObject(int16_t verb, int16_t object)
{
    const ObjectRecord* record = IsObjectIdInUse(object) ? GetObjectRecord(object) : nullptr;
    if (!record)
        return 0;
    LongRect bounds{};
    GetObjectLongRect(&bounds, object);
    if (int16_t text = AttachedText(record)) {
        // For a rotated object with no attachFlag the text is moved to the middle of the object's
        // bounds and drawn in its place.
        if (record->rotation != 0 && record->attachFlag == 0) {
            // The sums are made in 64 bits, as two large coordinates can exceed 32. The vertical
            // middle comes first.
            LongPt centre{static_cast<Fixed>((static_cast<int64_t>(bounds.top) + bounds.bottom) / 2),
                          static_cast<Fixed>((static_cast<int64_t>(bounds.left) + bounds.right) / 2)};
            CenterObjectOnPoint(&centre, text);
            return DrawObjectByKind(verb, text);
        }
        return DrawBySavedProcedure(verb, object);
    }
    const LongRect* page = PrintJobPageRect();
    LongRect visible{};
    if (!SectLongRect(&bounds, page, &visible))
        return 0;
    // An object wholly on the page needs no cropping, so the offscreen copy is made only for one
    // that crosses the edge.
    if (EqualLongRect(&visible, &bounds))
        return DrawBySavedProcedure(verb, object);
    COffscrnPixMap* map = MakeOffscrnPixMap();
    if (!map)
        return 0;
    // A nonzero result is taken as failure, and nothing is drawn.
    if (map->IFromMardelObj(object) != 0) {
        map->Dispose();
        return 0;
    }
    COffscrnPixMap* part = map->CreatePartialPix(&visible);
    // If the visible part cannot be cut out, the whole object is drawn instead.
    if (!part) {
        map->Dispose();
        return DrawBySavedProcedure(verb, object);
    }
    // The pixel data belongs to part, so it has to be drawn before part is disposed of.
    if (auto* data = static_cast<const PaintObjectData*>(part->DereferenceStorage()))
        LivePortProcs()->drawPixMap(verb, &visible, data);
    part->Dispose();
    map->Dispose();
    return 0;
}
