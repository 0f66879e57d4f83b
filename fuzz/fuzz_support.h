// What the fuzz entries share: a scratch file in the Windows directory and a
// check that stops the run when an invariant breaks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/file_calls.h"
#include "win/gdi.h"
#include "win/profile.h"
#include "win/testing/gdi.h"
#include "win/toolhelp.h"

namespace fuzz {

inline void Check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "fuzz invariant broken: %s\n", what);
        abort();
    }
}

// Blocks on the global heap: a run must give back every block it made.
inline WORD GlobalBlocks()
{
    GLOBALINFO info = {};
    info.dwSize = sizeof info;
    Check(GlobalInfo(&info) != FALSE, "no heap information");
    return info.wcItems;
}

// Checks, when it goes out of scope, that the heap holds as many blocks as when
// it was made.
struct NoLeakedBlocks {
    WORD before = GlobalBlocks();
    ~NoLeakedBlocks() { Check(GlobalBlocks() == before, "blocks leaked"); }
};

// GDI objects alive, the stock objects made first (they are made on first use
// and live for ever; a memory DC's first bitmap is one of them).
inline UINT GdiObjects()
{
    for (int stock = 0; stock <= SYSTEM_FIXED_FONT; ++stock)
        GetStockObject(stock);
    DeleteDC(CreateCompatibleDC(0));
    return WinplatTestGdiObjectCount();
}

// Checks, when it goes out of scope, that as many GDI objects are alive as when
// it was made: a run frees every pen, brush, font, region and bitmap it made.
struct NoLeakedGdiObjects {
    UINT before = GdiObjects();
    ~NoLeakedGdiObjects() { Check(GdiObjects() == before, "GDI objects leaked"); }
};

// The scratch file's path, in the Windows directory the harness set up.
inline std::string ScratchPath(const char* name)
{
    char directory[260];
    UINT length = GetWindowsDirectory(directory, sizeof directory);
    Check(length > 0 && length < sizeof directory, "no Windows directory");
    return std::string(directory) + "\\" + name;
}

// Writes the bytes as the whole scratch file and answers its path.
inline std::string WriteScratch(const char* name, const uint8_t* data, size_t size)
{
    std::string path = ScratchPath(name);
    int16_t file = -1;
    Check(FSCreate(path.c_str(), 0, 0, 0, 0) == 0 && FSOpen(path.c_str(), 0, &file) == 0, "scratch file");
    int32_t count = static_cast<int32_t>(size);
    Check(size == 0 || FSWrite(file, &count, data) == 0, "scratch write");
    FSClose(file);
    return path;
}

} // namespace fuzz
