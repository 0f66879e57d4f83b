// Fuzz entry of the Open dialog's preview: the input is any file the user
// picks in the list, taken as a native document (its stored thumbnail) and as
// a RIFF drawing (its preview chunk), drawn into a frame window. A file can
// only be drawn or refused; every block and GDI object is given back.
#pragma once

#include "document/open_preview.h"
#include "fuzz/fuzz_support.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/user.h"

namespace fuzz {

inline HWND PreviewFrame()
{
    static HWND frame = 0;
    if (frame != 0)
        return frame;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "FuzzPreviewFrame";
    RegisterClass(&wc);
    frame = CreateWindow("FuzzPreviewFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 120, 90, 0, 0, wc.hInstance, nullptr);
    Check(frame != 0, "no preview frame");
    return frame;
}

inline int RunOpenPreview(const uint8_t* data, size_t size)
{
    HWND frame = PreviewFrame();
    // The frame's DC and the first drawing's caches stay for the run.
    static bool warm = false;
    if (!warm) {
        warm = true;
        DrawFilePreview(WriteScratch("FUZZWARM.MRS", data, 0).c_str(), frame);
    }
    NoLeakedBlocks noLeaks;
    DrawFilePreview(WriteScratch("FUZZPREV.MRS", data, size).c_str(), frame);
    DrawCdrPreview(WriteScratch("FUZZPREV.CDR", data, size).c_str(), frame);
    DrawPreviewDib(frame, data, size);
    return 0;
}

} // namespace fuzz
