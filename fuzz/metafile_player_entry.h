// Fuzz entry of the program's metafile player, driven by the fuzz target and
// by the corpus replay test: outside bytes taken as a metafile object's data
// and played into a small memory surface through the current port, on a plain
// port, on a port that inverts colours and in the mode in which tools place
// the picture. A run must give back every global block and every GDI object
// it made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/app_globals.h"
#include "fuzz/fuzz_support.h"
#include "render/draw_port.h"
#include "render/metafile_player.h"
#include "render/port_procs.h"
#include "win/gdi.h"

namespace fuzz {

inline void PlayerWarmUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InitPortProcs();
}

inline int RunMetafilePlayer(const uint8_t* data, size_t size)
{
    PlayerWarmUp();
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(64, 64, 1, 24, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DrawPort* previous = CurrentPort();
    static DrawPort port;
    {
        NoLeakedBlocks noLeaks;
        NoLeakedGdiObjects noLeakedObjects;
        OpenDrawPort(&port, dc);
        SetCurrentPort(&port);
        const uint32_t bytes = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
        RECT dest{4, 4, 60, 60};
        for (int pass = 0; pass < 3; ++pass) {
            port.portType = pass == 1 ? 2 : 0;
            SetAppGlobalShort(315, pass == 2 ? 1 : 0);
            DrawMetafileBytesInRect(data, bytes, &dest);
        }
        SetAppGlobalShort(315, 0);
        CloseDrawPort(&port);
        SetCurrentPort(previous);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return 0;
}

} // namespace fuzz
