// Fuzz entry of metafiles, driven by the fuzz target and by the corpus replay
// test: outside bytes taken as a metafile and played every way GDI offers. A
// run must give back every global block and every GDI object it made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "win/gdi.h"
#include "win/global_memory.h"

namespace fuzz {

enum class MetafileFuzzResult {
    Rejected, // SetMetaFileBits refused the header
    Failed,   // playback answered an error
    Played,   // every record played
};

inline int CALLBACK PlayEachMetafileRecord(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM)
{
    PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
    return 1;
}

// Plays `data` into a small memory DC (PlayMetaFile and EnumMetaFile), records
// the playing into a metafile DC and plays that recording back too.
inline MetafileFuzzResult PlayMetafileBytes(const uint8_t* data, size_t size)
{
    NoLeakedBlocks noLeaks;
    NoLeakedGdiObjects noLeakedObjects;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(size ? size : 1));
    void* bytes = GlobalLock(block);
    if (!bytes)
        return MetafileFuzzResult::Rejected;
    if (size)
        std::memcpy(bytes, data, size);
    GlobalUnlock(block);
    HMETAFILE metafile = SetMetaFileBits(block);
    if (!metafile) {
        GlobalFree(block);
        return MetafileFuzzResult::Rejected;
    }
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(64, 64, 1, 24, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // White, as the pictures of the corpus were drawn on.
    PatBlt(dc, 0, 0, 64, 64, WHITENESS);
    int saved = SaveDC(dc);
    BOOL played = PlayMetaFile(dc, metafile);
    RestoreDC(dc, saved);
    saved = SaveDC(dc);
    EnumMetaFile(dc, metafile, PlayEachMetafileRecord, 0);
    RestoreDC(dc, saved);

    HDC recorder = CreateMetaFile(nullptr);
    PlayMetaFile(recorder, metafile);
    HMETAFILE recorded = CloseMetaFile(recorder);
    saved = SaveDC(dc);
    PlayMetaFile(dc, recorded);
    RestoreDC(dc, saved);
    DeleteMetaFile(recorded);

    GlobalFree(GetMetaFileBits(metafile));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return played ? MetafileFuzzResult::Played : MetafileFuzzResult::Failed;
}

inline int RunMetafile(const uint8_t* data, size_t size)
{
    PlayMetafileBytes(data, size);
    return 0;
}

} // namespace fuzz
