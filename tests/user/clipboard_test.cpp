// The clipboard: data handed back as stored, delayed rendering, ownership and
// the viewer chain.
#include <cstring>
#include <string>

#include "tests/user/user_fixture.h"

#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/global_memory.h"

namespace {

using ClipboardTest = UserTest;

HGLOBAL MakeBlock(const void* bytes, DWORD size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!block)
        return 0;
    memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

HGLOBAL MakeText(const char* text)
{
    return MakeBlock(text, static_cast<DWORD>(strlen(text) + 1));
}

std::string BlockText(HGLOBAL block)
{
    const char* text = static_cast<const char*>(GlobalLock(block));
    std::string result = text ? text : "";
    GlobalUnlock(block);
    return result;
}

TEST_F(ClipboardTest, CallsNeedTheClipboardOpenAndOnlyOneOpenerAtATime)
{
    HWND a = MakeTopLevel(0, 0, 50, 50);
    HWND b = MakeTopLevel(60, 0, 50, 50);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, MakeText("x")), 0);
    EXPECT_FALSE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_EQ(GetOpenClipboardWindow(), a);
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), a);
    HGLOBAL text = MakeText("hello");
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetOpenClipboardWindow(), 0);

    // Read back by another window: the very handle and bytes.
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0);  // not open
    ASSERT_TRUE(OpenClipboard(b));
    EXPECT_EQ(GetClipboardData(CF_TEXT), text);
    EXPECT_EQ(BlockText(GetClipboardData(CF_TEXT)), "hello");
    EXPECT_EQ(GetClipboardData(CF_BITMAP), 0);
    EXPECT_TRUE(CloseClipboard());

    // Emptying tells the old owner and frees its data.
    log.Clear();
    ASSERT_TRUE(OpenClipboard(b));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(log.Count(a, WM_DESTROYCLIPBOARD), 1);
    EXPECT_EQ(GlobalSize(text), 0u);
    EXPECT_EQ(GetClipboardOwner(), b);
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, RegisteredFormatsShareNamesWithMessagesAndKeepTheirBytes)
{
    UINT format = RegisterClipboardFormat("Mardel Shapes");
    EXPECT_GE(format, 0xC000);
    EXPECT_EQ(RegisterClipboardFormat("MARDEL shapes"), format);
    EXPECT_EQ(RegisterWindowMessage("mardel Shapes"), format);
    EXPECT_NE(RegisterClipboardFormat("Other"), format);
    EXPECT_EQ(RegisterClipboardFormat(""), 0);
    EXPECT_EQ(RegisterClipboardFormat(nullptr), 0);

    char name[32];
    EXPECT_EQ(GetClipboardFormatName(format, name, sizeof name), 13);
    EXPECT_STREQ(name, "Mardel Shapes");
    EXPECT_EQ(GetClipboardFormatName(format, name, 4), 3);
    EXPECT_STREQ(name, "Mar");
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
    EXPECT_EQ(GetClipboardFormatName(0xFFF0, name, sizeof name), 0);

    // Arbitrary bytes, zeros included, come back as they went in.
    const unsigned char bytes[] = {0, 1, 0xFF, 0, 0x80, 7, 0, 0};
    HWND hwnd = MakeTopLevel(0, 0, 50, 50);
    ASSERT_TRUE(OpenClipboard(hwnd));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = MakeBlock(bytes, sizeof bytes);
    DWORD size = GlobalSize(block);
    ASSERT_EQ(SetClipboardData(format, block), block);
    ASSERT_TRUE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(0));
    HGLOBAL back = GetClipboardData(format);
    ASSERT_EQ(back, block);
    EXPECT_EQ(GlobalSize(back), size);
    EXPECT_EQ(memcmp(GlobalLock(back), bytes, sizeof bytes), 0);
    GlobalUnlock(back);
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, FormatsEnumerateInTheOrderSetAndReplaceTheirOldData)
{
    HWND hwnd = MakeTopLevel(0, 0, 50, 50);
    UINT custom = RegisterClipboardFormat("Custom");
    ASSERT_TRUE(OpenClipboard(hwnd));
    ASSERT_TRUE(EmptyClipboard());
    UINT none[] = {CF_TEXT};
    EXPECT_EQ(GetPriorityClipboardFormat(none, 1), 0);  // empty clipboard
    HGLOBAL first = MakeText("one");
    SetClipboardData(custom, MakeText("c"));
    SetClipboardData(CF_TEXT, first);
    SetClipboardData(CF_OWNERDISPLAY, 0);
    HGLOBAL second = MakeText("two");
    SetClipboardData(CF_TEXT, second);  // replaces, keeps its place
    EXPECT_EQ(GlobalSize(first), 0u);

    EXPECT_EQ(CountClipboardFormats(), 3);
    EXPECT_EQ(EnumClipboardFormats(0), custom);
    EXPECT_EQ(EnumClipboardFormats(custom), CF_TEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), CF_OWNERDISPLAY);
    EXPECT_EQ(EnumClipboardFormats(CF_OWNERDISPLAY), 0);
    EXPECT_EQ(EnumClipboardFormats(CF_BITMAP), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));

    UINT wanted[] = {CF_DIB, CF_TEXT, custom};
    EXPECT_EQ(GetPriorityClipboardFormat(wanted, 3), CF_TEXT);
    UINT missing[] = {CF_DIB, CF_PALETTE};
    EXPECT_EQ(GetPriorityClipboardFormat(missing, 2), -1);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(EnumClipboardFormats(0), 0);  // closed
}

// The owner renders a delayed format the first time it is asked for, without
// opening the clipboard; the data then stays.
TEST_F(ClipboardTest, DelayedRenderingHappensOncePerFormat)
{
    HWND owner = MakeTopLevel(0, 0, 50, 50);
    HWND reader = MakeTopLevel(60, 0, 50, 50);
    UINT custom = RegisterClipboardFormat("Delayed");
    log.handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (hwnd != owner || message != WM_RENDERFORMAT)
            return false;
        SetClipboardData(wParam, MakeText(wParam == CF_TEXT ? "text" : "custom"));
        *result = 0;
        return true;
    };
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, 0), 0);
    SetClipboardData(custom, 0);
    SetClipboardData(CF_BITMAP, 0);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(log.Count(owner, WM_RENDERFORMAT), 0);

    ASSERT_TRUE(OpenClipboard(reader));
    HGLOBAL text = GetClipboardData(CF_TEXT);
    EXPECT_EQ(BlockText(text), "text");
    EXPECT_EQ(GetClipboardData(CF_TEXT), text);
    EXPECT_EQ(BlockText(GetClipboardData(custom)), "custom");
    EXPECT_EQ(GetClipboardData(custom), GetClipboardData(custom));
    ASSERT_TRUE(CloseClipboard());
    ASSERT_EQ(log.Count(owner, WM_RENDERFORMAT), 2);
    EXPECT_EQ(log.For(owner, {WM_RENDERFORMAT}).size(), 2u);
    EXPECT_EQ(log.Last(owner, WM_RENDERFORMAT)->wParam, custom);

    // Destroyed with a format still delayed, the owner renders them all, before
    // its WM_DESTROY, by opening the clipboard itself.
    log.Clear();
    log.handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (hwnd != owner || message != WM_RENDERALLFORMATS)
            return false;
        EXPECT_TRUE(OpenClipboard(owner));
        SetClipboardData(CF_BITMAP, CreateBitmap(2, 2, 1, 1, nullptr));
        EXPECT_TRUE(CloseClipboard());
        *result = 0;
        return true;
    };
    DestroyWindow(owner);
    EXPECT_EQ(log.Sequence({WM_RENDERALLFORMATS, WM_RENDERFORMAT, WM_DESTROY}),
              (std::vector<std::pair<HWND, UINT>>{{owner, WM_RENDERALLFORMATS},
                                                  {owner, WM_DESTROY}}));
    EXPECT_EQ(GetClipboardOwner(), 0);
    ASSERT_TRUE(OpenClipboard(reader));
    EXPECT_NE(GetClipboardData(CF_BITMAP), 0);
    EXPECT_EQ(BlockText(GetClipboardData(CF_TEXT)), "text");
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, FormatsTheOwnerNeverRendersAreDroppedWithIt)
{
    HWND owner = MakeTopLevel(0, 0, 50, 50);
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_TEXT, 0);
    SetClipboardData(CF_DIB, MakeText("dib"));
    ASSERT_TRUE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0);  // the owner did not render it
    ASSERT_TRUE(CloseClipboard());
    DestroyWindow(owner);
    EXPECT_EQ(log.Count(owner, WM_RENDERALLFORMATS), 1);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(CountClipboardFormats(), 1);
}

// Two viewers in a chain, each keeping the next one as a well-behaved viewer
// does; WM_DRAWCLIPBOARD runs down the chain when the contents change.
TEST_F(ClipboardTest, TheViewerChainPassesDrawAndChangeMessagesOn)
{
    HWND first = MakeTopLevel(0, 0, 50, 50);
    HWND second = MakeTopLevel(60, 0, 50, 50);
    std::map<HWND, HWND> next;
    log.handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        if (message == WM_DRAWCLIPBOARD) {
            if (next[hwnd])
                SendMessage(next[hwnd], message, wParam, lParam);
        } else if (message == WM_CHANGECBCHAIN) {
            if (wParam == next[hwnd])
                next[hwnd] = LOWORD(lParam);
            else if (next[hwnd])
                SendMessage(next[hwnd], message, wParam, lParam);
        } else {
            return false;
        }
        *result = 0;
        return true;
    };
    next[first] = SetClipboardViewer(first);
    EXPECT_EQ(next[first], 0);
    next[second] = SetClipboardViewer(second);
    EXPECT_EQ(next[second], first);
    EXPECT_EQ(GetClipboardViewer(), second);
    // Each new viewer draws once, before it has learnt its next window.
    EXPECT_EQ(log.Count(first, WM_DRAWCLIPBOARD), 1);
    EXPECT_EQ(log.Count(second, WM_DRAWCLIPBOARD), 1);

    log.Clear();
    ASSERT_TRUE(OpenClipboard(first));
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_TEXT, MakeText("x"));
    EXPECT_EQ(log.Count(second, WM_DRAWCLIPBOARD), 0);  // only at close
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(log.Sequence({WM_DRAWCLIPBOARD}),
              (std::vector<std::pair<HWND, UINT>>{{second, WM_DRAWCLIPBOARD},
                                                  {first, WM_DRAWCLIPBOARD}}));
    // Opening and closing without a change draws nothing.
    log.Clear();
    ASSERT_TRUE(OpenClipboard(first));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(log.Count(second, WM_DRAWCLIPBOARD), 0);

    // The tail leaves: the head hears and relinks.
    ChangeClipboardChain(first, next[first]);
    EXPECT_EQ(log.Count(second, WM_CHANGECBCHAIN), 1);
    EXPECT_EQ(next[second], 0);
    EXPECT_EQ(GetClipboardViewer(), second);
    // The head leaves: the next one (none) becomes the head.
    ChangeClipboardChain(second, next[second]);
    EXPECT_EQ(GetClipboardViewer(), 0);

    // A destroyed head viewer leaves the chain without a dangling head.
    SetClipboardViewer(first);
    DestroyWindow(first);
    EXPECT_EQ(GetClipboardViewer(), 0);
}

TEST_F(ClipboardTest, DestroyingTheOpenerClosesTheClipboard)
{
    HWND hwnd = MakeTopLevel(0, 0, 50, 50);
    ASSERT_TRUE(OpenClipboard(hwnd));
    DestroyWindow(hwnd);
    EXPECT_EQ(GetOpenClipboardWindow(), 0);
    EXPECT_TRUE(OpenClipboard(0));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(OpenClipboard(hwnd));  // a dead window
}

}  // namespace

namespace {

HMETAFILE MakeMetafile()
{
    HDC dc = CreateMetaFile(nullptr);
    MoveTo(dc, 0, 0);
    LineTo(dc, 10, 10);
    return CloseMetaFile(dc);
}

HGLOBAL MakePicture(HMETAFILE metafile)
{
    METAFILEPICT pict = {MM_ANISOTROPIC, 0, 0, metafile};
    return MakeBlock(&pict, sizeof pict);
}

// A metafile picture takes its metafile with it when the clipboard lets it go,
// whether emptied or replaced; a block too short to name one is only freed.
TEST_F(ClipboardTest, MetafilePicturesFreeTheirMetafile)
{
    HWND hwnd = MakeTopLevel(0, 0, 50, 50);
    ASSERT_TRUE(OpenClipboard(hwnd));
    ASSERT_TRUE(EmptyClipboard());
    HMETAFILE emptied = MakeMetafile(), replaced = MakeMetafile(), shown = MakeMetafile();
    ASSERT_TRUE(emptied && replaced && shown);
    SetClipboardData(CF_METAFILEPICT, MakePicture(replaced));
    SetClipboardData(CF_METAFILEPICT, MakePicture(emptied));
    EXPECT_FALSE(DeleteMetaFile(replaced));
    SetClipboardData(CF_DSPMETAFILEPICT, MakePicture(shown));
    uint8_t shortBlock[2] = {8, 0};
    SetClipboardData(RegisterClipboardFormat("Other"), MakeBlock(shortBlock, 2));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(DeleteMetaFile(emptied));
    EXPECT_FALSE(DeleteMetaFile(shown));

    HGLOBAL tiny = MakeBlock(shortBlock, 2);
    SetClipboardData(CF_METAFILEPICT, tiny);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(tiny), 0u);
    EXPECT_TRUE(CloseClipboard());
}

}  // namespace
