// A paint document whose main window answers the clipboard owner's messages
// through the OLE library, with helpers to lift pixels, read the floating
// selection and catch the alerts a paste shows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "mrsole/clipboard_render.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
#include "mrsole/paint_paste.h"
#include "tests/paint_mode/paint_editing_fixture.h"
#include "tests/support/memory_walk.h"
#include "win/testing/display.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace paint_paste_test {

// Supplies clipboard data on demand. When a format was placed without its data, GetClipboardData
// sends WM_RENDERFORMAT to the owner, and the data must be on the clipboard before the message
// returns. WM_RENDERALLFORMATS comes when the owner is destroyed with formats still unrendered.
inline LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RENDERFORMAT:
        // Registered formats start at 0xC000, so the cast makes them negative: 0xC001 is passed on
        // as -16383.
        mrsole::_RenderClipboardFormat(static_cast<int16_t>(wParam));
        return 0;
    case WM_RENDERALLFORMATS:
        mrsole::_RenderAllFormats();
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// What the alerts shown since Start() said; each is answered with Enter.
struct ToldAlerts {
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static int& Stage()
    {
        static int stage = 0;
        return stage;
    }
    // A two-step machine driven by idle calls: at stage 0 it takes the active window as the alert,
    // keeps its text and presses Enter; the next call releases the key and returns to stage 0,
    // ready for another alert.
    static BOOL Answer()
    {
        if (Stage() == 0) {
            Texts().push_back(memory_walk::ToldText(GetActiveWindow()));
            WinplatTestKey(VK_RETURN, TRUE, 0);
            Stage() = 1;
            return TRUE;
        }
        WinplatTestKey(VK_RETURN, FALSE, 0);
        Stage() = 0;
        return TRUE;
    }
    static void Start()
    {
        Texts().clear();
        Stage() = 0;
        WinplatTestSetIdleProc(Answer);
    }
    // The texts stay readable after this; only the next Start() clears them.
    static void Stop() { WinplatTestSetIdleProc(nullptr); }
};

class PaintPasteTest : public PaintDocument {
protected:
    void SetUp() override
    {
        PaintDocument::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "PaintPasteMain";
        // The result is ignored because TearDown here does not unregister the class: if an earlier
        // test left it registered, this call fails and CreateWindow uses that registration.
        RegisterClass(&wc);
        main_ = CreateWindow("PaintPasteMain", "Mardel", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance,
                             nullptr);
        ASSERT_NE(main_, 0);
        SetAppGlobalShort(257, static_cast<int16_t>(main_));
        mrsole::_InitOleCore(GetServiceEntry());
        ASSERT_TRUE(mrsole::RegisterClipboardFormats());
        ASSERT_TRUE(OpenClipboard(0));
        // Emptied while opened with no window, the clipboard is left without data or owner, so
        // nothing carries over from an earlier test.
        EmptyClipboard();
        CloseClipboard();
        ToldAlerts::Start();
    }

    void TearDown() override
    {
        // Stopped first, so that nothing shown during the cleanup is recorded or answered.
        ToldAlerts::Stop();
        mrsole::FreeNativeBlock();
        mrsole::FreeScrapCopies();
        mrsole::ForgetClipboardExchange();
        // False when SetUp failed before the window existed, since TearDown still runs then, and
        // when the test itself destroyed the window.
        if (IsWindow(main_))
            DestroyWindow(main_);
        PaintDocument::TearDown();
    }

    static UINT Lasso() { return mrsole::ClipboardFormat(mrsole::kFormatLasso); }

    static FloatingSelection* Floating() { return FloatingPaintSelection(); }

    static PixelImage SelectionImage()
    {
        FloatingSelection* s = Floating();
        return ImageOf(s->DereferenceStorage(), s->GetStorageSize());
    }
    // Needs a floating selection that has a mask; neither pointer is checked.
    static PixelImage MaskImage()
    {
        COffscrnPixMap* m = Floating()->mask;
        return ImageOf(m->DereferenceStorage(), m->GetStorageSize());
    }
    static PixelImage MapImage()
    {
        return ImageOf(EditedPaintMap()->DereferenceStorage(), EditedPaintMap()->GetStorageSize());
    }

    // The colour of pixel (x, y) as 0x00RRGGBB, whatever the depth.
    static uint32_t ColourAt(const PixelImage& image, int x, int y)
    {
        uint32_t v = PixelOf(image, x, y);
        if (image.depth == 24)
            return v & 0xFFFFFF;
        // Below 24 bits the pixel is an index into the colour table. An entry of red 255, green
        // 128, blue 0 gives 0xFF8000, so images of different depths compare directly.
        const RGBQUAD& q = image.colors[v];
        return static_cast<uint32_t>(q.rgbRed) << 16 | static_cast<uint32_t>(q.rgbGreen) << 8 | q.rgbBlue;
    }
    // Every pixel's colour, row by row.
    static std::vector<uint32_t> Colours(const PixelImage& image)
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                out.push_back(ColourAt(image, x, y));
        return out;
    }

    // The whole map's bytes, to compare before and after.
    static std::vector<uint8_t> MapBytes()
    {
        COffscrnPixMap* map = EditedPaintMap();
        const auto* p = static_cast<const uint8_t*>(map->DereferenceStorage());
        return std::vector<uint8_t>(p, p + map->GetStorageSize());
    }

    // Another program puts `bytes` as the only format.
    static void Put(UINT format, const std::vector<uint8_t>& bytes)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(bytes.size()));
        if (!bytes.empty())
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        // The clipboard owns the block from here on, so it is not freed.
        SetClipboardData(format, block);
        CloseClipboard();
    }
    static std::vector<uint8_t> Read(UINT format)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(OpenClipboard(0));
        // May call back into MainProc to render a delayed format; a null result leaves `bytes`
        // empty.
        HANDLE data = GetClipboardData(format);
        if (data != 0) {
            const auto* p = static_cast<const uint8_t*>(GlobalLock(data));
            // GlobalSize may exceed the size asked for at allocation, so bytes can follow the real
            // data. The copy is made before closing because the handle belongs to the clipboard.
            bytes.assign(p, p + GlobalSize(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return bytes;
    }

    static constexpr HINSTANCE kInstance = 0x0043;
    HWND main_ = 0;
};

} // namespace paint_paste_test
