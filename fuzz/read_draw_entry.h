// Fuzz entry that reads a document as Open does and, when the read accepts
// it, draws it as a view's paint does (layers, page frames, grid, guides)
// into a small memory surface: once at full size from the document's origin,
// once at a sixteenth so that far objects come into the area too. The read
// and the drawing must give back every global block they made.
#pragma once

#include "fuzz/read_document_entry.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "render/state_procs.h"
#include "shell/palettes/pattern_brushes.h"
#include "win/gdi.h"

namespace fuzz {

constexpr int16_t kDrawWidth = 96;
constexpr int16_t kDrawHeight = 72;

inline void DrawWarmUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InitPortProcs();
    InitObjectDrawProcs();
    InitDrawHooks();
    CreateGrayPatternBitmap();
}

// Draws the active document through its own port into the DC, at each scale.
inline void DrawActiveDocument(HDC dc)
{
    DrawPort* previous = CurrentPort();
    DrawPort* port = reinterpret_cast<DrawPort*>(TheDocumentState().drawPort);
    SetCurrentPort(port);
    LivePortProcs()->setDC(dc);
    const LongPt origin = {0, 0};
    PortSetOrigin(&origin);
    for (const Fixed scale : {kFixedOne, kFixedOne / 16}) {
        PortSetScale(scale, scale);
        RECT all{0, 0, kDrawWidth, kDrawHeight};
        RedrawRect(&all, 1);
    }
    LivePortProcs()->setDC(0);
    SetCurrentPort(previous);
}

inline int RunReadDraw(const uint8_t* data, size_t size)
{
    WarmUp();
    DrawWarmUp();
    WriteScratch("FUZZDRAW.MRS", data, size);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(kDrawWidth, kDrawHeight, 1, 24, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    {
        NoLeakedBlocks noLeaks;
        FreshDocument();
        const int16_t result = ReadScratch("FUZZDRAW.MRS");
        LastReadResult() = result;
        if (result == 0)
            DrawActiveDocument(dc);
        DisposeDocumentData(0);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return 0;
}

} // namespace fuzz
