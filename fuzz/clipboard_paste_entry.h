// Fuzz entry of Paste: the input is what another program put on the
// clipboard. Its first byte chooses the format — a packed DIB, a metafile
// picture (mm, x and y extents, then the metafile's bits), the program's own
// native block, the guides, the rulers, text, or a text with its style scrap —
// and the rest is the data. Paste reads it into a fresh document and the
// clipboard viewer paints it; whatever the bytes, every block the paste made
// is given back once the document is disposed.
#pragma once

#include <cstring>
#include <vector>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/record_store.h"
#include "core/services.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "fuzz/fuzz_support.h"
#include "mrsole/clipboard_paste.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "shell/frame/clipboard_viewer.h"
#include "shell/palettes/pattern_brushes.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/testing/dialog.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace fuzz {

// What stays for the whole run: the port over a memory bitmap, the main
// window that owns the clipboard, the OLE library's state and the viewer.
struct PasteStage {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    DrawPort port{};
    HWND main = 0;
    HWND viewer = 0;
};

inline PasteStage& Stage()
{
    static PasteStage stage;
    if (stage.main != 0)
        return stage;
    MakeServiceThunk();
    InitPortProcs();
    InitObjectDrawProcs();
    InitDrawHooks();
    CreateGrayPatternBitmap();
    HDC screen = GetDC(0);
    stage.dc = CreateCompatibleDC(screen);
    stage.bitmap = CreateCompatibleBitmap(screen, 160, 120);
    ReleaseDC(0, screen);
    SelectObject(stage.dc, stage.bitmap);
    OpenDrawPort(&stage.port, stage.dc);
    SetCurrentPort(&stage.port);
    LivePortProcs()->resetState();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "FuzzPasteMain";
    RegisterClass(&wc);
    stage.main = CreateWindow("FuzzPasteMain", "Mardel", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, wc.hInstance,
                              nullptr);
    Check(stage.main != 0, "no main window");
    SetAppGlobalShort(257, static_cast<int16_t>(stage.main));
    mrsole::_InitOleCore(GetServiceEntry());
    Check(mrsole::RegisterClipboardFormats(), "formats not registered");
    SetAppGlobalShort(46, -1);
    RegisterClipboardViewerClass(wc.hInstance);
    RECT place{320, 0, 620, 240};
    stage.viewer = OpenClipboardViewer(&place);
    return stage;
}

inline void FreshPasteDocument()
{
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    TheDocRecordStore() = DocRecordStore{};
    Check(InitDocumentDefaults(kMakeNewStorage) == 0, "no new document");
}

inline HGLOBAL BlockOf(const uint8_t* data, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(size == 0 ? 1 : size));
    Check(block != 0, "no clipboard block");
    if (size > 0) {
        std::memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
    }
    return block;
}

// A metafile picture: three 16-bit fields, then the metafile's bits.
inline HGLOBAL PictureOf(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    HGLOBAL bits = BlockOf(data + 6, size - 6);
    HMETAFILE metafile = SetMetaFileBits(bits);
    if (metafile == 0) {
        GlobalFree(bits);
        return 0;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(block));
    std::memcpy(&picture->mm, data, 2);
    std::memcpy(&picture->xExt, data + 2, 2);
    std::memcpy(&picture->yExt, data + 4, 2);
    picture->hMF = metafile;
    GlobalUnlock(block);
    return block;
}

inline UINT PasteFormatOf(uint8_t choice)
{
    switch (choice % 8) {
    case 0: return CF_DIB;
    case 1: return CF_METAFILEPICT;
    case 2: return mrsole::ClipboardFormat(mrsole::kFormatNative);
    case 3: return mrsole::ClipboardFormat(mrsole::kFormatGuides);
    case 4: return mrsole::ClipboardFormat(mrsole::kFormatRulers);
    case 5: return CF_TEXT;
    case 6: return mrsole::ClipboardFormat(mrsole::kFormatStyle);
    default: return mrsole::ClipboardFormat(mrsole::kFormatBezierPoints);
    }
}

inline void AnswerPasteAlerts()
{
    while (WinplatTestPendingDialogPresses() < 4)
        WinplatTestPressInNextDialog(IDOK);
}

inline int RunClipboardPaste(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    PasteStage& stage = Stage();
    AnswerPasteAlerts();
    NoLeakedBlocks noLeaks;
    FreshPasteDocument();
    const UINT format = PasteFormatOf(data[0]);
    HGLOBAL block = format == CF_METAFILEPICT ? PictureOf(data + 1, size - 1) : BlockOf(data + 1, size - 1);
    Check(OpenClipboard(stage.main) != FALSE, "clipboard not opened");
    EmptyClipboard();
    if (block != 0)
        SetClipboardData(format, block);
    // The native block is taken when the program's own placeholder is there.
    if (format == mrsole::ClipboardFormat(mrsole::kFormatNative))
        SetClipboardData(mrsole::ClipboardFormat(mrsole::kFormatMardel), BlockOf(data, 1));
    // A text's style scrap comes with its text, as a word processor gives it.
    if (format == mrsole::ClipboardFormat(mrsole::kFormatStyle))
        SetClipboardData(CF_TEXT, BlockOf(reinterpret_cast<const uint8_t*>("styled text"), 12));
    CloseClipboard();
    if (stage.viewer != 0)
        UpdateWindow(stage.viewer);
    mrsole::_PasteClipboard(0, 0);
    OpenClipboard(stage.main);
    EmptyClipboard();
    CloseClipboard();
    DisposeDocumentData(0);
    return 0;
}

} // namespace fuzz
