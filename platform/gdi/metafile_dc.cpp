// Metafile DCs: CreateMetaFile, CloseMetaFile, the record writer and the
// metafile's object table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/palette_internal.h"
#include "platform/kernel/dos_path.h"
#include "win/gdi.h"

namespace {

constexpr uint32_t kHeaderWords = 9;
constexpr uint32_t kRecordHeaderWords = 3;
// Records and metafiles stay within what a 32-bit word count and the global
// heap can hold.
constexpr size_t kMaxMetafileBytes = 0x00FF0000;

std::vector<HDC>& LiveMetaDCs()
{
    static std::vector<HDC>* live = new std::vector<HDC>;
    return *live;
}

void PutWord(std::vector<uint8_t>& out, size_t at, WORD value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutDword(std::vector<uint8_t>& out, size_t at, DWORD value)
{
    PutWord(out, at, LOWORD(value));
    PutWord(out, at + 2, HIWORD(value));
}

bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

MetaDCObject* AsMetaDC(HDC dc)
{
    return GdiFind<MetaDCObject>(dc);
}

MetaParams::MetaParams(std::initializer_list<int> words)
{
    for (int w : words)
        Word(w);
}

MetaParams& MetaParams::Word(int value)
{
    data_.push_back(static_cast<uint8_t>(value));
    data_.push_back(static_cast<uint8_t>(static_cast<unsigned>(value) >> 8));
    return *this;
}

MetaParams& MetaParams::Dword(DWORD value)
{
    return Word(LOWORD(value)).Word(HIWORD(value));
}

MetaParams& MetaParams::Bytes(const void* data, size_t count)
{
    if (!data || count == 0)
        return *this;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    data_.insert(data_.end(), bytes, bytes + count);
    if (count & 1)
        data_.push_back(0);
    return *this;
}

BOOL MetaRecord(MetaDCObject& meta, WORD function, const MetaParams& params)
{
    const std::vector<uint8_t>& data = params.Data();
    size_t bytes = kRecordHeaderWords * 2 + data.size();
    if (meta.records.size() + bytes > kMaxMetafileBytes) {
        meta.failed = true;
        return FALSE;
    }
    uint32_t words = static_cast<uint32_t>(bytes / 2);
    size_t at = meta.records.size();
    meta.records.resize(at + kRecordHeaderWords * 2);
    PutDword(meta.records, at, words);
    PutWord(meta.records, at + 4, function);
    meta.records.insert(meta.records.end(), data.begin(), data.end());
    meta.maxRecordWords = std::max(meta.maxRecordWords, words);
    return TRUE;
}

HDC CreateMetaFile(LPCSTR fileName)
{
    auto meta = std::unique_ptr<MetaDCObject>(new (std::nothrow) MetaDCObject);
    if (!meta)
        return 0;
    if (fileName) {
        DosResolvedPath resolved;
        if (DosResolvePath(fileName, &resolved) != 0)
            return 0;
        // The file is made now, so that a name that cannot be written fails here.
        if (!WriteHostFile(resolved.hostPath, {}))
            return 0;
        meta->hostPath = resolved.hostPath;
    }
    meta->pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    meta->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    meta->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    meta->palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    HDC dc = GdiAddObject(std::move(meta));
    if (dc)
        LiveMetaDCs().push_back(dc);
    return dc;
}

namespace {

void ForgetMetaDC(HDC dc)
{
    std::vector<HDC>& live = LiveMetaDCs();
    live.erase(std::remove(live.begin(), live.end(), dc), live.end());
    GdiRemoveObject(dc);
}

} // namespace

HMETAFILE CloseMetaFile(HDC dc)
{
    MetaDCObject* meta = AsMetaDC(dc);
    if (!meta)
        return 0;
    MetaRecord(*meta, META_EOF, {});
    auto metafile = std::unique_ptr<MetafileObject>(new (std::nothrow) MetafileObject);
    bool made = metafile && !meta->failed;
    if (made) {
        std::vector<uint8_t>& bytes = metafile->bytes;
        const size_t headerBytes = kHeaderWords * 2;
        bytes.resize(headerBytes + meta->records.size());
        PutWord(bytes, 0, meta->hostPath.empty() ? MEMORYMETAFILE : DISKMETAFILE);
        PutWord(bytes, 2, kHeaderWords);
        PutWord(bytes, 4, 0x0300);
        PutDword(bytes, 6, static_cast<DWORD>(bytes.size() / 2));
        PutWord(bytes, 10, static_cast<WORD>(meta->slotsUsed));
        PutDword(bytes, 12, meta->maxRecordWords);
        PutWord(bytes, 16, 0);
        std::copy(meta->records.begin(), meta->records.end(), bytes.begin() + headerBytes);
        if (!meta->hostPath.empty())
            made = WriteHostFile(meta->hostPath, bytes);
    }
    ForgetMetaDC(dc);
    return made ? GdiAddObject(std::move(metafile)) : 0;
}

BOOL MetaDeleteDC(HDC dc)
{
    if (!AsMetaDC(dc))
        return FALSE;
    ForgetMetaDC(dc);
    return TRUE;
}

// ---------------------------------------------------------------------------
// The object table

namespace {

int FindSlot(const MetaDCObject& meta, HGDIOBJ object)
{
    for (size_t i = 0; i < meta.slots.size(); ++i) {
        if (meta.slots[i] == object)
            return static_cast<int>(i);
    }
    return -1;
}

int FreeSlot(MetaDCObject& meta)
{
    int slot = FindSlot(meta, 0);
    if (slot >= 0)
        return slot;
    if (meta.slots.size() >= 0xFFFF)
        return -1;
    meta.slots.push_back(0);
    return static_cast<int>(meta.slots.size() - 1);
}

} // namespace

int MetaObjectSlot(MetaDCObject& meta, HGDIOBJ object)
{
    if (!object)
        return -1;
    int slot = FindSlot(meta, object);
    if (slot >= 0)
        return slot;
    slot = FreeSlot(meta);
    if (slot < 0 || !MetaRecordCreation(meta, object))
        return -1;
    meta.slots[static_cast<size_t>(slot)] = object;
    size_t used = static_cast<size_t>(std::count_if(meta.slots.begin(), meta.slots.end(),
                                                    [](HGDIOBJ h) { return h != 0; }));
    meta.slotsUsed = std::max(meta.slotsUsed, used);
    return slot;
}

void MetaObjectDeleted(HGDIOBJ object)
{
    if (!object)
        return;
    for (HDC dc : LiveMetaDCs()) {
        MetaDCObject* meta = AsMetaDC(dc);
        int slot = meta ? FindSlot(*meta, object) : -1;
        if (slot < 0)
            continue;
        MetaRecord(*meta, META_DELETEOBJECT, {slot});
        meta->slots[static_cast<size_t>(slot)] = 0;
    }
}

namespace {

// Records into every metafile DC that has `palette` selected.
template <typename Make>
void RecordForPalette(HPALETTE palette, WORD function, Make make)
{
    for (HDC dc : LiveMetaDCs()) {
        MetaDCObject* meta = AsMetaDC(dc);
        if (meta && meta->palette == palette && FindSlot(*meta, palette) >= 0)
            MetaRecord(*meta, function, make());
    }
}

} // namespace

void MetaPaletteEntries(HPALETTE palette, WORD function, UINT start, UINT count, const PALETTEENTRY* entries)
{
    const PaletteObject* object = GdiFind<PaletteObject>(palette);
    if (!object || !entries || start >= object->entries.size())
        return;
    // The entries the call reads: no more than the palette has from `start`.
    UINT used = static_cast<UINT>(std::min<size_t>(count, object->entries.size() - start));
    RecordForPalette(palette, function, [&] {
        return MetaParams{}.Word(start).Word(used).Bytes(entries, sizeof(PALETTEENTRY) * used);
    });
}

void MetaPaletteResized(HPALETTE palette, UINT count)
{
    RecordForPalette(palette, META_RESIZEPALETTE, [&] { return MetaParams{static_cast<int>(count)}; });
}

HGDIOBJ MetaSelectObject(MetaDCObject& meta, HGDIOBJ object)
{
    UINT kind = IsGDIObject(object);
    if (kind == OBJ_REGION)
        return static_cast<HGDIOBJ>(MetaSelectClipRgn(meta, object));
    HANDLE* current = kind == OBJ_PEN ? &meta.pen : kind == OBJ_BRUSH ? &meta.brush : kind == OBJ_FONT ? &meta.font
                                                                                                      : nullptr;
    if (!current)
        return 0;
    int slot = MetaObjectSlot(meta, object);
    if (slot < 0 || !MetaRecord(meta, META_SELECTOBJECT, {slot}))
        return 0;
    HGDIOBJ old = *current;
    *current = object;
    return old;
}

int MetaSelectClipRgn(MetaDCObject& meta, HRGN region)
{
    // No region (back to no clipping) has no slot: it is written as slot 0xFFFF.
    int slot = region ? MetaObjectSlot(meta, region) : 0xFFFF;
    if (slot < 0 || !MetaRecord(meta, META_SELECTCLIPREGION, {slot}))
        return ERROR;
    return SIMPLEREGION;
}

HPALETTE MetaSelectPalette(MetaDCObject& meta, HPALETTE palette, BOOL background)
{
    (void)background; // the record has no room for it
    if (IsGDIObject(palette) != OBJ_PAL)
        return 0;
    int slot = MetaObjectSlot(meta, palette);
    if (slot < 0 || !MetaRecord(meta, META_SELECTPALETTE, {slot}))
        return 0;
    HPALETTE old = meta.palette;
    meta.palette = palette;
    return old;
}

BOOL MetaRegionCall(MetaDCObject& meta, WORD function, HRGN region, HBRUSH brush, int width, int height)
{
    int regionSlot = MetaObjectSlot(meta, region);
    if (regionSlot < 0)
        return FALSE;
    if (function == META_INVERTREGION || function == META_PAINTREGION)
        return MetaRecord(meta, function, {regionSlot});
    int brushSlot = MetaObjectSlot(meta, brush);
    if (brushSlot < 0)
        return FALSE;
    if (function == META_FILLREGION)
        return MetaRecord(meta, function, {regionSlot, brushSlot});
    return MetaRecord(meta, function, {regionSlot, brushSlot, height, width});
}
