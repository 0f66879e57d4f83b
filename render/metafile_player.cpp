// Playing metafiles record by record into the current port's DC.
#include "render/metafile_player.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/memory.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "render/document_draw.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/effects/scale_to_bounds.h"
#include "win/gdi.h"
#include "win/global_memory.h"

namespace {

constexpr int32_t kAppGlobalHitTesting = 1;
constexpr int32_t kAppGlobalToolOutput = 315;
constexpr int16_t kPortTypeInvertedMetafile = 2;
constexpr int32_t kToolMsgConvertMetafile = -28;
constexpr int16_t kTextAlignTopLeft = 10;
constexpr uint32_t kRecordHeaderBytes = 6; // u32 size in words, u16 function
constexpr uint32_t kDibHeaderBytes = 40;

// Record functions the GDI header does not name.
constexpr WORD kMetaCreateBrush = 0x00F8;
constexpr WORD kMetaCreateBitmapIndirect = 0x02FD;
constexpr WORD kMetaCreateBitmap = 0x06FE;

COLORREF gTextColor = RGB(0, 0, 0);
COLORREF gBkColor = RGB(255, 255, 255);

HDC PortDC()
{
    DrawPort* port = CurrentPort();
    return port ? port->dc : 0;
}

bool ToolOutputMode()
{
    return GetAppGlobalShort(kAppGlobalToolOutput) != 0;
}

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(ReadU16(p)) | static_cast<uint32_t>(ReadU16(p + 2)) << 16;
}

void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// A record seen through its byte length (rdSize words, checked by the caller).
struct RecordView {
    const uint8_t* bytes;
    uint32_t size;

    uint32_t ParamBytes() const { return size - kRecordHeaderBytes; }
    uint32_t ParamWords() const { return ParamBytes() / 2; }
    const uint8_t* Param(uint32_t word) const { return bytes + kRecordHeaderBytes + 2 * word; }
    uint16_t Word(uint32_t word) const { return ReadU16(Param(word)); }
    uint32_t Dword(uint32_t word) const { return ReadU32(Param(word)); }
};

RecordView ViewOf(const METARECORD* record)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    uint32_t words = ReadU32(bytes);
    return RecordView{bytes, words * 2};
}

// The first free slot of the table, -1 when every slot is taken.
int32_t FreeSlot(const HANDLETABLE* table, int16_t objects)
{
    for (int32_t i = 0; i < objects; ++i)
        if (table->objectHandle[i] == 0)
            return i;
    return -1;
}

void TakeSlot(HANDLETABLE* table, int16_t objects, int16_t* counter, HGDIOBJ object)
{
    int32_t slot = FreeSlot(table, objects);
    if (!object)
        return;
    if (slot < 0) {
        // The metafile keeps more objects alive than it declared: nothing may
        // be written outside the table, so the object is not kept.
        DeleteObject(object);
        return;
    }
    table->objectHandle[slot] = object;
    if (counter)
        ++*counter;
}

HGDIOBJ SlotObject(const HANDLETABLE* table, int16_t objects, uint32_t slot)
{
    return slot < static_cast<uint32_t>(objects) ? table->objectHandle[slot] : 0;
}

// The bytes of a packed DIB's header, colour table and bits, 0 when they do
// not fit in `available` bytes.
uint32_t PackedDibSize(const uint8_t* dib, uint32_t available, uint32_t usage)
{
    if (available < kDibHeaderBytes)
        return 0;
    uint32_t headerSize = ReadU32(dib);
    int32_t width = static_cast<int32_t>(ReadU32(dib + 4));
    int32_t height = static_cast<int32_t>(ReadU32(dib + 8));
    uint16_t bitCount = ReadU16(dib + 14);
    uint32_t used = ReadU32(dib + 32);
    if (headerSize != kDibHeaderBytes || width <= 0 || height == 0)
        return 0;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return 0;
    uint64_t colours = bitCount == 24 ? 0 : (used ? used : (1u << bitCount));
    if (colours > 256)
        return 0;
    uint64_t entry = usage == DIB_PAL_COLORS ? 2 : 4;
    uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    uint64_t rows = height < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(height)) : static_cast<uint64_t>(height);
    uint64_t total = kDibHeaderBytes + colours * entry + rowBytes * rows;
    return total <= available ? static_cast<uint32_t>(total) : 0;
}

// A pattern brush of a packed DIB copied into a new global block; with
// `recolour`, colour-table entries 0 and 1 become the remembered text and
// background colours.
HBRUSH DibPatternBrush(const uint8_t* dib, uint32_t available, uint32_t usage, bool recolour)
{
    uint32_t size = PackedDibSize(dib, available, usage);
    if (size == 0)
        return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    auto* copy = static_cast<uint8_t*>(GlobalLock(block));
    if (!copy) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    std::memcpy(copy, dib, size);
    uint16_t bitCount = ReadU16(copy + 14);
    uint32_t used = ReadU32(copy + 32);
    uint32_t colours = bitCount == 24 ? 0 : (used ? used : (1u << bitCount));
    // Only a DIB with two RGB entries or more has entries to recolour; writing
    // them into a DIB without a colour table would overwrite its pixels.
    if (recolour && colours >= 2) {
        uint8_t* table = copy + kDibHeaderBytes;
        COLORREF pair[2] = {gTextColor, gBkColor};
        for (int i = 0; i < 2; ++i) {
            table[4 * i + 0] = GetBValue(pair[i]);
            table[4 * i + 1] = GetGValue(pair[i]);
            table[4 * i + 2] = GetRValue(pair[i]);
            table[4 * i + 3] = 0;
        }
    }
    GlobalUnlock(block);
    HBRUSH brush = CreateDIBPatternBrush(block, usage);
    // The brush keeps its own copy of the pattern.
    GlobalFree(block);
    return brush;
}

HBRUSH DibCreatePatternBrush(const RecordView& r)
{
    if (r.ParamBytes() < 4)
        return 0;
    return DibPatternBrush(r.Param(2), r.ParamBytes() - 4, DIB_RGB_COLORS, true);
}

// Style 3: a device bitmap whose bits follow the record's bitmap header and
// a table of 2^bitcount entries; style 5: a packed DIB.
HBRUSH CreatePatternBrushRecord(const RecordView& r)
{
    if (r.ParamBytes() < 4)
        return 0;
    uint16_t style = r.Word(0);
    uint16_t usage = r.Word(1);
    const uint8_t* header = r.Param(2);
    uint32_t available = r.ParamBytes() - 4;
    if (style == BS_DIBPATTERN)
        return DibPatternBrush(header, available, usage, false);
    if (style != BS_PATTERN || available < kDibHeaderBytes)
        return 0;
    int32_t width = static_cast<int32_t>(ReadU32(header + 4));
    int32_t height = static_cast<int32_t>(ReadU32(header + 8));
    uint16_t planes = ReadU16(header + 12);
    uint16_t bitCount = ReadU16(header + 14);
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF || planes != 1)
        return 0;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8)
        return 0;
    uint64_t table = 4ull << bitCount;
    uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 15) / 16 * 2;
    uint64_t bitsAt = kDibHeaderBytes + table;
    if (bitsAt + rowBytes * static_cast<uint64_t>(height) > available)
        return 0;
    HBITMAP bitmap = CreateBitmap(width, height, planes, bitCount, header + bitsAt);
    if (!bitmap)
        return 0;
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

// Pen and brush records on a port that inverts colours: the record's colour
// is inverted (all 32 bits) in a copy that GDI then plays.
void PlayInverted(HDC dc, HANDLETABLE* table, int16_t objects, int16_t* counter, const RecordView& r,
                  uint32_t colourWord)
{
    if (r.ParamWords() < colourWord + 2 || r.size > 64) {
        PlayMetaFileRecord(dc, table, reinterpret_cast<const METARECORD*>(r.bytes), static_cast<UINT>(objects));
        return;
    }
    alignas(4) uint8_t copy[64];
    std::memcpy(copy, r.bytes, r.size);
    uint8_t* colour = copy + kRecordHeaderBytes + 2 * colourWord;
    WriteU32(colour, ~ReadU32(colour));
    int32_t before = FreeSlot(table, objects);
    if (PlayMetaFileRecord(dc, table, reinterpret_cast<const METARECORD*>(copy), static_cast<UINT>(objects))
        && before >= 0 && table->objectHandle[before] != 0 && counter)
        ++*counter;
}

// Records that create an object GDI decodes itself: the object lands in the
// lowest free slot, the counter grows when it did.
void PlayCreation(HDC dc, HANDLETABLE* table, int16_t objects, int16_t* counter, const METARECORD* record)
{
    int32_t before = FreeSlot(table, objects);
    if (before < 0)
        return;
    if (PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects)) && table->objectHandle[before] != 0
        && counter)
        ++*counter;
}

bool IsCreation(WORD function)
{
    switch (function) {
    case META_CREATEPALETTE:
    case kMetaCreateBrush:
    case META_CREATEFONTINDIRECT:
    case kMetaCreateBitmapIndirect:
    case kMetaCreateBitmap:
    case META_CREATEREGION:
        return true;
    default:
        return false;
    }
}

// The DC state the player changes and gives back.
struct SavedMapping {
    int mode;
    DWORD viewportExt;
    DWORD viewportOrg;
};

} // namespace

COLORREF RememberedMetafileTextColor()
{
    return gTextColor;
}

COLORREF RememberedMetafileBkColor()
{
    return gBkColor;
}

int16_t PlayOneMetafileRecord(METARECORD* record, HANDLETABLE* table, int16_t* counter, int16_t objects,
                              int32_t)
{
    HDC dc = PortDC();
    if (!record || (!table && objects > 0) || objects < 0)
        return 0;
    RecordView r = ViewOf(record);
    if (r.size < kRecordHeaderBytes)
        return 0;
    const bool inverted = CurrentPort() && CurrentPort()->portType == kPortTypeInvertedMetafile;
    const bool toolOutput = ToolOutputMode();
    const uint32_t words = r.ParamWords();
    WORD function = record->rdFunction;
    switch (function) {
    case META_CREATEPENINDIRECT:
    case META_CREATEBRUSHINDIRECT:
        // The colour follows the pen's style and width, or the brush's style.
        if (inverted)
            PlayInverted(dc, table, objects, counter, r, function == META_CREATEPENINDIRECT ? 3 : 1);
        else
            PlayCreation(dc, table, objects, counter, record);
        return 0;
    case META_DIBCREATEPATTERNBRUSH:
        if (FreeSlot(table, objects) >= 0)
            TakeSlot(table, objects, counter, DibCreatePatternBrush(r));
        return 0;
    case META_CREATEPATTERNBRUSH:
        if (FreeSlot(table, objects) >= 0)
            TakeSlot(table, objects, counter, CreatePatternBrushRecord(r));
        return 0;
    case META_DELETEOBJECT: {
        if (words < 1)
            return 0;
        uint16_t slot = r.Word(0);
        HGDIOBJ object = SlotObject(table, objects, slot);
        if (!object)
            return 0;
        DeleteObject(object);
        table->objectHandle[slot] = 0;
        if (counter)
            --*counter;
        return 0;
    }
    case META_SELECTOBJECT:
        if (words >= 1)
            if (HGDIOBJ object = SlotObject(table, objects, r.Word(0)))
                SelectObject(dc, object);
        return 0;
    case META_SELECTCLIPREGION:
        if (words >= 1)
            SelectClipRgn(dc, static_cast<HRGN>(SlotObject(table, objects, r.Word(0))));
        return 0;
    case META_SELECTPALETTE:
        if (words >= 1)
            if (HGDIOBJ palette = SlotObject(table, objects, r.Word(0)))
                SelectPalette(dc, static_cast<HPALETTE>(palette), words >= 2 ? r.Word(1) : FALSE);
        return 0;
    case META_SETTEXTCOLOR:
        if (words >= 2) {
            gTextColor = r.Dword(0);
            SetTextColor(dc, gTextColor);
        }
        return 0;
    case META_SETBKCOLOR:
        if (words >= 2) {
            gBkColor = r.Dword(0);
            SetBkColor(dc, gBkColor);
        }
        return 0;
    case META_SETBKMODE:
        if (words >= 1)
            SetBkMode(dc, r.Word(0));
        return 0;
    case META_SETROP2:
        if (words >= 1)
            SetROP2(dc, r.Word(0));
        return 0;
    case META_SETTEXTALIGN:
        if (words >= 1)
            SetTextAlign(dc, r.Word(0));
        return 0;
    case META_REALIZEPALETTE:
        RealizePalette(dc);
        return 0;
    case META_SETWINDOWORG:
        if (!toolOutput && words >= 2)
            SetWindowOrg(dc, static_cast<int16_t>(r.Word(1)), static_cast<int16_t>(r.Word(0)));
        return 0;
    case META_SETWINDOWEXT:
        if (!toolOutput && words >= 2)
            SetWindowExt(dc, static_cast<int16_t>(r.Word(1)), static_cast<int16_t>(r.Word(0)));
        return 0;
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
        return 0;
    default:
        break;
    }
    if (IsCreation(function)) {
        PlayCreation(dc, table, objects, counter, record);
        return 0;
    }
    PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
    return 0;
}

uint8_t PlayMetafileBytes(const void* bits, uint32_t size, RECT* dest, MetafileRecordProc callback,
                          int32_t data)
{
    const auto* start = static_cast<const uint8_t*>(bits);
    if (!start || !dest || !callback)
        return kMetafileDamaged;
    if (size >= 4 && ReadU32(start) == kPlaceableMetafileKey) {
        if (size < kPlaceableHeaderSize)
            return kMetafileDamaged;
        start += kPlaceableHeaderSize;
        size -= kPlaceableHeaderSize;
    }
    if (size < sizeof(METAHEADER))
        return kMetafileDamaged;
    METAHEADER header;
    std::memcpy(&header, start, sizeof header);
    // The metafile ends where its header says, or where its bytes do.
    uint64_t end = static_cast<uint64_t>(header.mtSize) * 2;
    if (end > size)
        end = size;
    uint64_t maxRecordBytes = static_cast<uint64_t>(header.mtMaxRecord) * 2;
    if (maxRecordBytes > end)
        maxRecordBytes = end;

    HDC dc = PortDC();
    const bool toolOutput = ToolOutputMode();
    SavedMapping saved = {GetMapMode(dc), GetViewportExt(dc), GetViewportOrg(dc)};
    SetMapMode(dc, MM_ANISOTROPIC);
    if (!toolOutput) {
        SetViewportExt(dc, dest->right - dest->left, dest->bottom - dest->top);
        SetViewportOrg(dc, dest->left, dest->top);
    }

    int16_t objects = static_cast<int16_t>(header.mtNoObjects > 0x7FFF ? 0x7FFF : header.mtNoObjects);
    int32_t tableBytes = objects * static_cast<int32_t>(sizeof(HGDIOBJ));
    auto* table = static_cast<HANDLETABLE*>(NewPtrClear(tableBytes > 0 ? tableBytes : 2));
    auto* buffer = static_cast<uint8_t*>(NewPtr(static_cast<int32_t>(maxRecordBytes + 4)));
    uint8_t result = kMetafilePlayed;
    if (!table)
        objects = 0;
    if (!buffer) {
        result = kMetafileNoRecordBuffer;
    } else {
        int16_t counter = 0;
        uint64_t at = sizeof(METAHEADER);
        while (at + kRecordHeaderBytes <= end) {
            uint64_t bytes = static_cast<uint64_t>(ReadU32(start + at)) * 2;
            if (bytes < kRecordHeaderBytes || bytes > end - at || bytes > maxRecordBytes) {
                result = kMetafileDamaged;
                break;
            }
            if (ReadU16(start + at + 4) == META_EOF)
                break;
            std::memcpy(buffer, start + at, static_cast<size_t>(bytes));
            int16_t answer = callback(reinterpret_cast<METARECORD*>(buffer), table, &counter, objects, data);
            if (answer != 0) {
                result = static_cast<uint8_t>(answer);
                break;
            }
            at += bytes;
        }
    }

    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    for (int32_t i = objects - 1; i >= 0; --i)
        if (table->objectHandle[i])
            DeleteObject(table->objectHandle[i]);
    if (table)
        DisposePtr(table);
    if (buffer)
        DisposePtr(buffer);
    if (!toolOutput) {
        SetMapMode(dc, saved.mode);
        SetViewportExt(dc, static_cast<int16_t>(LOWORD(saved.viewportExt)),
                       static_cast<int16_t>(HIWORD(saved.viewportExt)));
        SetViewportOrg(dc, static_cast<int16_t>(LOWORD(saved.viewportOrg)),
                       static_cast<int16_t>(HIWORD(saved.viewportOrg)));
    }
    return result;
}

uint8_t PlayMetafileRecords(const void* bits, RECT* dest, MetafileRecordProc callback, int32_t data)
{
    const auto* start = static_cast<const uint8_t*>(bits);
    if (!start)
        return kMetafileDamaged;
    uint32_t skip = ReadU32(start) == kPlaceableMetafileKey ? kPlaceableHeaderSize : 0;
    METAHEADER header;
    std::memcpy(&header, start + skip, sizeof header);
    return PlayMetafileBytes(bits, skip + header.mtSize * 2, dest, callback, data);
}

void DrawMetafileBytesInRect(const void* bits, uint32_t size, RECT* dest)
{
    HDC dc = PortDC();
    if (!bits || !dest || !dc)
        return;
    const bool toolOutput = ToolOutputMode();
    DWORD windowOrg = GetWindowOrg(dc);
    DWORD windowExt = GetWindowExt(dc);
    if (toolOutput)
        SetWindowOrg(dc, -dest->left, -dest->top);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    HPALETTE palette = SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    PlayMetafileBytes(bits, size, dest, PlayOneMetafileRecord, 0);
    if (palette > 1) {
        SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    // The port's own pen, brush and font go back too: it does not select them
    // again before every call.
    if (pen)
        SelectObject(dc, pen);
    if (brush)
        SelectObject(dc, brush);
    if (font)
        SelectObject(dc, font);
    SetWindowOrg(dc, static_cast<int16_t>(LOWORD(windowOrg)), static_cast<int16_t>(HIWORD(windowOrg)));
    if (!toolOutput)
        SetWindowExt(dc, static_cast<int16_t>(LOWORD(windowExt)), static_cast<int16_t>(HIWORD(windowExt)));
}

void DrawMetafileInRect(const void* bits, RECT* dest)
{
    const auto* start = static_cast<const uint8_t*>(bits);
    if (!start)
        return;
    uint32_t skip = ReadU32(start) == kPlaceableMetafileKey ? kPlaceableHeaderSize : 0;
    METAHEADER header;
    std::memcpy(&header, start + skip, sizeof header);
    DrawMetafileBytesInRect(bits, skip + header.mtSize * 2, dest);
}

void DrawMetafileObject(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    LongRect b = {};
    GetObjectLongRect(&b, object);
    PortProcTable& procs = *LivePortProcs();
    if (GetAppGlobalShort(kAppGlobalHitTesting)) {
        procs.rect(8, &b);
        return;
    }
    if (!ToolOutputMode()) {
        const void* bits = GetObjectDataPtr(object);
        uint32_t size = GetObjectRecord(object)->dataSize;
        if (!bits || size == 0)
            return;
        procs.setTextAlign(kTextAlignTopLeft);
        RECT dest;
        LongRectToRect(&b, &dest);
        DrawMetafileBytesInRect(bits, size, &dest);
        return;
    }
    SetAppGlobalShort(kAppGlobalToolOutput, 0);
    int16_t temporary = ConvertMetafileThroughTool(object);
    if (temporary > 0) {
        DrawObject(temporary);
        DisposeObject(temporary);
    }
    SetAppGlobalShort(kAppGlobalToolOutput, 1);
}

int16_t ConvertMetafileThroughTool(int16_t object)
{
    int16_t tool = FindToolIndex(FourCharCodeOf("wmft"));
    if (tool < 0 || !IsObjectIdInUse(object))
        return -1;
    uint32_t size = GetObjectRecord(object)->dataSize;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (!data || size <= kPlaceableHeaderSize || ReadU32(data) != kPlaceableMetafileKey)
        return -1;
    HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, size - kPlaceableHeaderSize);
    void* copy = GlobalLock(bits);
    if (!copy) {
        if (bits)
            GlobalFree(bits);
        return -1;
    }
    std::memcpy(copy, data + kPlaceableHeaderSize, size - kPlaceableHeaderSize);
    GlobalUnlock(bits);
    HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* record = static_cast<METAFILEPICT*>(GlobalLock(picture));
    if (!record) {
        if (picture)
            GlobalFree(picture);
        GlobalFree(bits);
        return -1;
    }
    record->mm = MM_ANISOTROPIC;
    record->xExt = static_cast<int16_t>(ReadU16(data + 10));
    record->yExt = static_cast<int16_t>(ReadU16(data + 12));
    record->hMF = bits;
    GlobalUnlock(picture);

    PortPushState();
    LivePortProcs()->setScale(0x10000, 0x10000);
    int32_t answer = SendToolMessage(tool, nullptr, kToolMsgConvertMetafile, static_cast<intptr_t>(picture));
    PortPopState();
    GlobalFree(picture);
    GlobalFree(bits);
    if (answer <= 0 || answer > 0x7FFF || !IsObjectIdInUse(static_cast<int16_t>(answer)))
        return -1;
    // The tool's object takes the picture's place.
    const int16_t made = static_cast<int16_t>(answer);
    LongRect bounds{};
    GetObjectLongRect(&bounds, object);
    ScaleObjectToRect(made, &bounds, 1);
    SetObjectLongRect(&bounds, made);
    return made;
}
