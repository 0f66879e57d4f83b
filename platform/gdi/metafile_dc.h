// Internal to winplat: metafile DCs and metafile objects.
//
// A metafile DC is its own kind in the object table, so the drawing code's
// FindDC never sees one: every GDI call that Windows records starts with a hook
// `if (MetaDCObject* meta = AsMetaDC(dc)) return Meta...(...)`, and every other
// call answers as it does for a handle that is no drawable DC.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gdi/gdi_object.h"
#include "win/gdi.h"

struct MetaDCObject : GdiObject {
    static constexpr GdiKind Kind = GdiKind::MetaDC;
    MetaDCObject() : GdiObject(Kind) {}

    std::vector<uint8_t> records; // the records written so far, after the header
    uint32_t maxRecordWords = 0;
    bool failed = false;          // a record could not be stored: CloseMetaFile fails
    std::string hostPath;         // empty for a memory metafile
    std::vector<HGDIOBJ> slots;   // the object table: the GDI object of each slot, 0 when free
    size_t slotsUsed = 0;         // the most slots ever in use at once (mtNoObjects)
    HPEN pen = 0;                 // what SelectObject answers as the previous selection
    HBRUSH brush = 0;
    HFONT font = 0;
    HPALETTE palette = 0;
};

struct MetafileObject : GdiObject {
    static constexpr GdiKind Kind = GdiKind::Metafile;
    MetafileObject() : GdiObject(Kind) {}
    std::vector<uint8_t> bytes;   // header and records, mtSize words
};

// The metafile DC behind a handle, or nullptr.
MetaDCObject* AsMetaDC(HDC dc);

// Parameter words of one record, in record order.
class MetaParams {
public:
    MetaParams() = default;
    MetaParams(std::initializer_list<int> words);
    MetaParams& Word(int value);
    MetaParams& Dword(DWORD value);
    MetaParams& Bytes(const void* data, size_t count); // padded to a whole word
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    std::vector<uint8_t> data_;
};

// DeleteDC of a metafile DC: the recording is dropped.
BOOL MetaDeleteDC(HDC dc);

// Appends one record; TRUE when stored.
BOOL MetaRecord(MetaDCObject& meta, WORD function, const MetaParams& params);

// The slot of `object` in the DC's table, writing its creation record first
// when it has none; -1 when it cannot be recorded.
int MetaObjectSlot(MetaDCObject& meta, HGDIOBJ object);

// What the setters of colours and clipping answer for a metafile DC, which
// knows no previous value: success or their failure value.
inline COLORREF MetaColourAnswer(BOOL recorded)
{
    return recorded ? 1 : CLR_INVALID;
}
inline int MetaRegionAnswer(BOOL recorded)
{
    return recorded ? SIMPLEREGION : ERROR;
}

// Writes the creation record of a pen, brush, font, region or palette.
BOOL MetaRecordCreation(MetaDCObject& meta, HGDIOBJ object);

// The hooks of calls that need more than a fixed list of words.
HGDIOBJ MetaSelectObject(MetaDCObject& meta, HGDIOBJ object);
int MetaSelectClipRgn(MetaDCObject& meta, HRGN region);
HPALETTE MetaSelectPalette(MetaDCObject& meta, HPALETTE palette, BOOL background);
BOOL MetaRegionCall(MetaDCObject& meta, WORD function, HRGN region, HBRUSH brush, int width, int height);
// FillRect and FrameRect: pattern transfers with the brush selected for them.
BOOL MetaFillRect(MetaDCObject& meta, const RECT* rect, HBRUSH brush, bool frame);
BOOL MetaMoveTo(MetaDCObject& meta, int x, int y, LPPOINT previous);
BOOL MetaPoints(MetaDCObject& meta, WORD function, const POINT* points, int count);
BOOL MetaPolyPolygon(MetaDCObject& meta, const POINT* points, const int16_t* counts, int polygons);
BOOL MetaTextOut(MetaDCObject& meta, int x, int y, LPCSTR text, int count);
BOOL MetaExtTextOut(MetaDCObject& meta, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                    const int16_t* widths);
BOOL MetaBlt(MetaDCObject& meta, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
             int srcHeight, DWORD rop, bool stretch);
int MetaSetDIBitsToDevice(MetaDCObject& meta, int x, int y, int width, int height, int srcX, int srcY,
                          UINT startScan, UINT scanCount, const void* bits, const BITMAPINFO* info, UINT usage);
int MetaStretchDIBits(MetaDCObject& meta, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                      int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// Calls on objects rather than DCs: recorded into every metafile DC that uses them.
void MetaObjectDeleted(HGDIOBJ object);
// SetPaletteEntries and AnimatePalette (the entries the call itself reads), ResizePalette.
void MetaPaletteEntries(HPALETTE palette, WORD function, UINT start, UINT count, const PALETTEENTRY* entries);
void MetaPaletteResized(HPALETTE palette, UINT count);

// The region object record of a region, and a region made from one (0 when
// the record is damaged).
std::vector<uint8_t> MetaEncodeRegion(HRGN region);
HRGN MetaDecodeRegion(const uint8_t* data, size_t size);

// Checks a metafile's header against the bytes there are; answers the size in
// bytes the header gives (0 when it is not a metafile's).
size_t MetaCheckHeader(const uint8_t* bytes, size_t available);
