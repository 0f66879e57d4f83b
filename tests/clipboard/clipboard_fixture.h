// A document with a drawing port and a main window that answers the
// clipboard owner's messages through the OLE library, as the frame does.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "document/object_fields.h"
#include "document/object_tree.h"
#include "render/default_service_procs.h"
#include "document/selection.h"
#include "mrsole/clipboard_render.h"
#include "mrsole/clipboard_state.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "shell/palettes/pattern_brushes.h"
#include "tests/gdi/gdi_canvas.h"
#include "tests/place/place_fixture.h"
#include "win/testing/dialog.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace clipboard_test {

inline Fixed Pts(int n)
{
    return static_cast<Fixed>(n) * 65536;
}

inline LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RENDERFORMAT:
        mrsole::_RenderClipboardFormat(static_cast<int16_t>(wParam));
        return 0;
    case WM_RENDERALLFORMATS:
        mrsole::_RenderAllFormats();
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class ClipboardTest : public place_test::PlaceDocumentTest {
protected:
    void SetUp() override
    {
        PlaceDocumentTest::SetUp();
        // The pattern table a new document gets from the file commands: objects
        // name its patterns.
        LoadPatternTable();
        InitPortProcs();
        InitObjectDrawProcs();
        InitDrawHooks();
        CreateGrayPatternBitmap();
        canvas_ = std::make_unique<Canvas>(200, 200);
        previous_ = CurrentPort();
        OpenDrawPort(&port_, canvas_->dc());
        SetCurrentPort(&port_);
        LivePortProcs()->resetState();

        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "ClipboardTestMain";
        RegisterClass(&wc);
        main_ = CreateWindow("ClipboardTestMain", "Mardel", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance,
                             nullptr);
        ASSERT_NE(main_, 0);
        SetAppGlobalShort(257, static_cast<int16_t>(main_));
        mrsole::_InitOleCore(GetServiceEntry());
        ASSERT_EQ(mrsole::OleState().mainWindow, main_);
        ASSERT_TRUE(mrsole::RegisterClipboardFormats());
        SetAppGlobalShort(46, -1);
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        CloseClipboard();
    }

    void TearDown() override
    {
        mrsole::FreeNativeBlock();
        mrsole::FreeScrapCopies();
        mrsole::ForgetClipboardExchange();
        if (IsWindow(main_))
            DestroyWindow(main_);
        CloseDrawPort(&port_);
        SetCurrentPort(previous_);
        canvas_.reset();
        PlaceDocumentTest::TearDown();
    }

    int16_t MakeShape(uint8_t kind, int left, int top, int right, int bottom)
    {
        int16_t id = MakeObject(kind);
        LongRect r{Pts(top), Pts(left), Pts(bottom), Pts(right)};
        SetObjectLongRect(&r, id);
        return id;
    }

    static LongRect BoundsOf(int16_t id)
    {
        LongRect r;
        GetObjectLongRect(&r, id);
        return r;
    }

    static UINT Format(mrsole::ClipboardFormatIndex index) { return mrsole::ClipboardFormat(index); }

    // The formats on the clipboard in its own order.
    static std::vector<UINT> Formats()
    {
        std::vector<UINT> formats;
        EXPECT_TRUE(OpenClipboard(0));
        for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f))
            formats.push_back(f);
        CloseClipboard();
        return formats;
    }

    // The bytes of a format as another program reads them (0 opener).
    static std::vector<uint8_t> Read(UINT format)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(OpenClipboard(0));
        HANDLE data = GetClipboardData(format);
        if (data != 0) {
            const auto* p = static_cast<const uint8_t*>(GlobalLock(data));
            bytes.assign(p, p + GlobalSize(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return bytes;
    }

    // Another program puts `bytes` as the only format.
    static void Put(UINT format, const std::vector<uint8_t>& bytes, bool empty = true)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(bytes.size()));
        if (!bytes.empty())
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(0));
        if (empty)
            EmptyClipboard();
        SetClipboardData(format, block);
        CloseClipboard();
    }

    // The text of the last message box, and that no press is left over.
    static std::string LastMessage()
    {
        char text[256] = "";
        char caption[64] = "";
        UINT type = 0;
        if (!WinplatTestLastMessageBox(text, sizeof text, caption, sizeof caption, &type))
            return "";
        EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
        return text;
    }

    static constexpr HINSTANCE kInstance = 0x0042;
    HWND main_ = 0;
    DrawPort port_;

private:
    std::unique_ptr<Canvas> canvas_;
    DrawPort* previous_ = nullptr;
};

} // namespace clipboard_test
