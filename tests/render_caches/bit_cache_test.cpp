// The bit caches: the view backing store against a redraw straight to the
// window, its invalidation rules, the window bits cache and the saved bits of
// palettes.
#include <vector>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/services.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "render/bit_cache.h"
#include "render/document_draw.h"
#include "render/mac_primitives_input.h"
#include "tests/render_objects/render_fixture.h"
#include "win/testing/display.h"
#include "win/user_message.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr HINSTANCE kInstance = 1;

LRESULT CALLBACK QuietProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Nothing paints itself: the tests own every pixel.
    if (message == WM_ERASEBKGND)
        return 1;
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterQuietClass()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = QuietProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "CacheTestWindow";
    RegisterClass(&wc);
}

void Fill(HDC dc, RECT r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

class ViewStoreTest : public RenderDocument {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        RenderDocument::SetUp();
        MakeServiceThunk(); // the store is a basalt pixel map
        RegisterQuietClass();
        document_ = CreateWindow("CacheTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 120, 90, 0, 0, kInstance,
                                 nullptr);
        view_ = CreateWindow("CacheTestWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 80, document_,
                             static_cast<HMENU>(1), kInstance, nullptr);
        WinplatTestRunUntilIdle();
        SetAppGlobalShort(258, static_cast<int16_t>(document_));
        viewDC_ = GetDC(view_);
        OpenDrawPort(&viewPort_, viewDC_);
        SetCurrentPort(&viewPort_);
        procs().setDC(viewDC_);

        red_ = Make(kKindRectangle, 10, 10, 40, 30);
        Colours(red_, kRed, kWhite);
        Make(kKindOval, 30, 20, 70, 60);
        int16_t blue = Make(kKindRectangle, 60, 50, 95, 75);
        Colours(blue, kBlue, kWhite);
    }
    void TearDown() override
    {
        DropViewBackingStore();
        CloseDrawPort(&viewPort_);
        SetCurrentPort(&port_);
        ReleaseDC(view_, viewDC_);
        DestroyWindow(document_);
        SetAppGlobalShort(258, 0);
        InitBasalt(nullptr);
        FreeServiceThunk();
        RenderDocument::TearDown();
    }

    std::vector<COLORREF> ViewPixels() const
    {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                pixels.push_back(GetPixel(viewDC_, x, y));
        return pixels;
    }
    void Redraw(RECT area) { DrawDocumentLayers(&area, 1); }
    void Blank() { Fill(viewDC_, RECT{0, 0, 100, 80}, RGB(0, 255, 0)); }

    HWND document_ = 0, view_ = 0;
    HDC viewDC_ = 0;
    DrawPort viewPort_;
    int16_t red_ = 0;
};

TEST_F(ViewStoreTest, CachedRepaintGivesThePixelsOfAFullRedraw)
{
    // Straight to the window: no document window, no store.
    SetAppGlobalShort(258, 0);
    Blank();
    Redraw(RECT{0, 0, 100, 80});
    EXPECT_EQ(ViewBackingStore(), nullptr);
    std::vector<COLORREF> direct = ViewPixels();
    RECT shown{0, 0, 100, 80};
    WinplatSaveDCPng(viewDC_, &shown, "view_direct.png");

    // Through the store: the first redraw builds it and copies all of it.
    SetAppGlobalShort(258, static_cast<int16_t>(document_));
    Blank();
    Redraw(RECT{20, 20, 40, 40});
    ASSERT_NE(ViewBackingStore(), nullptr);
    EXPECT_EQ(ViewPixels(), direct) << "a new store asks for the whole view";
    WinplatSaveDCPng(viewDC_, &shown, "view_store.png");

    // A repaint of an area the store holds is a copy: a change nobody
    // announced does not show, and the whole view comes back.
    Colours(red_, kBlue, kWhite);
    Blank();
    Redraw(RECT{5, 5, 45, 35});
    EXPECT_EQ(ViewPixels(), direct);
    EXPECT_EQ(GetAppGlobalByte(242) & 1, 0) << "the served-from-store flag is given back";

    // Guides lie over the copy as over a drawn area.
    TheDocumentState().guidesOn = 1;
    SetGuidePosition(false, 1, Fx(50)); // a vertical guide at h = 50
    Blank();
    Redraw(RECT{5, 5, 45, 35});
    EXPECT_NE(GetPixel(viewDC_, 50, 5), kWhite) << "the guide is drawn after the copy";
    EXPECT_EQ(GetPixel(viewDC_, 12, 12), kRed);
    TheDocumentState().guidesOn = 0;
    SetGuidePosition(false, 1, 0);

    // Announced, the area is drawn again.
    RECT area{5, 5, 45, 35};
    InvalidateWindowRect(view_, &area, 0);
    Redraw(area);
    EXPECT_EQ(GetPixel(viewDC_, 20, 20), kBlue);
    EXPECT_EQ(GetPixel(viewDC_, 80, 60), kBlue) << "the rest of the view comes from the store";
}

TEST_F(ViewStoreTest, PrepareAnswersFromTheStoreOnlyWhileItHoldsTheArea)
{
    RECT area{10, 10, 20, 20};
    EXPECT_EQ(PrepareViewBackingStore(&area), 0);
    EXPECT_EQ(area.right, 100) << "a new store widens the area to the client";
    EXPECT_EQ(area.bottom, 80);

    struct Step {
        const char* what;
        void (*before)(HWND view);
        RECT area;
        int16_t answer;
        RECT after;
    };
    const Step steps[] = {
        {"inside", nullptr, {10, 10, 20, 20}, 1, {10, 10, 20, 20}},
        {"reaching outside", nullptr, {90, 70, 110, 90}, 0, {90, 70, 110, 90}},
        {"after an invalidated area",
         [](HWND view) {
             RECT r{0, 0, 5, 5};
             InvalidateWindowRect(view, &r, 0);
         },
         {10, 10, 20, 20}, 0, {10, 10, 20, 20}},
        {"the flag is clear again", nullptr, {10, 10, 20, 20}, 1, {10, 10, 20, 20}},
        {"after InvalRect",
         [](HWND) {
             RECT r{50, 50, 60, 60};
             InvalRect(&r);
         },
         {10, 10, 20, 20}, 0, {10, 10, 20, 20}},
        {"and clear after it", nullptr, {10, 10, 20, 20}, 1, {10, 10, 20, 20}},
        {"after the store went stale", [](HWND) { InvalidateBackingStore(); }, {10, 10, 20, 20}, 0, {0, 0, 100, 80}},
        {"after the view grew", [](HWND view) { MoveWindow(view, 0, 0, 110, 85, FALSE); }, {10, 10, 20, 20}, 0,
         {0, 0, 110, 85}},
        {"in the new store", nullptr, {100, 80, 110, 85}, 1, {100, 80, 110, 85}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SetAppGlobalShort(40, 1);
        if (step.before)
            step.before(view_);
        RECT r = step.area;
        EXPECT_EQ(PrepareViewBackingStore(&r), step.answer);
        EXPECT_EQ(r.left, step.after.left);
        EXPECT_EQ(r.top, step.after.top);
        EXPECT_EQ(r.right, step.after.right);
        EXPECT_EQ(r.bottom, step.after.bottom);
    }
    RECT r{0, 0, 1, 1};
    InvalidateWindowRect(view_, &r, 0);
    EXPECT_EQ(GetAppGlobalShort(40), 0) << "the next redraw covers every layer";
}

TEST_F(ViewStoreTest, DrawingForAnotherDeviceDropsTheStore)
{
    Redraw(RECT{0, 0, 100, 80});
    ASSERT_NE(ViewBackingStore(), nullptr);
    procs().setDeviceKind(1);
    Redraw(RECT{0, 0, 100, 80});
    procs().setDeviceKind(0);
    EXPECT_EQ(ViewBackingStore(), nullptr);
}

TEST(RectInsideRect, CasesOfContainment)
{
    struct Case {
        RECT a, b;
        int16_t inside;
    } cases[] = {
        {{1, 1, 5, 5}, {0, 0, 10, 10}, 1},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, 1},
        {{5, 5, 11, 8}, {0, 0, 10, 10}, 0},
        {{20, 20, 30, 30}, {0, 0, 10, 10}, 0},
        {{3, 3, 3, 3}, {0, 0, 10, 10}, 0}, // empty: the intersection is all zero
        {{0, 0, 0, 0}, {0, 0, 10, 10}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectInsideRect(&c.a, &c.b), c.inside) << c.a.left << "," << c.a.top << "," << c.a.right;
}

class WindowBitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        RegisterQuietClass();
        for (int i = 0; i < 6; ++i) {
            windows_[i] = CreateWindow("CacheTestWindow", "", WS_POPUP | WS_VISIBLE, 10 + 40 * i, 10, 30, 20, 0, 0,
                                       kInstance, nullptr);
            Paint(i, RGB(40 * i, 0, 255 - 40 * i));
        }
        WinplatTestRunUntilIdle();
    }
    void TearDown() override
    {
        for (HWND w : windows_)
            DestroyWindow(w);
    }
    void Paint(int i, COLORREF colour)
    {
        HDC dc = GetWindowDC(windows_[i]);
        Fill(dc, RECT{0, 0, 30, 20}, colour);
        ReleaseDC(windows_[i], dc);
    }
    COLORREF At(int i, int x, int y)
    {
        HDC dc = GetWindowDC(windows_[i]);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(windows_[i], dc);
        return c;
    }
    HWND windows_[6] = {};
};

TEST_F(WindowBitsTest, FiveWindowsAreCachedRestoredAndForgotten)
{
    WindowBitsCache* cache = NewWindowBitsCache(nullptr);
    ASSERT_NE(cache, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CacheWindowBits(cache, windows_[i]), 1) << i;
    EXPECT_EQ(CacheWindowBits(cache, windows_[5]), 0) << "no free entry";
    EXPECT_EQ(CacheWindowBits(cache, windows_[2]), 0) << "already cached";
    EXPECT_EQ(CacheWindowBits(cache, 0), 0);
    EXPECT_EQ(FindWindowBitsEntry(cache, windows_[3]), 3);
    EXPECT_EQ(FindWindowBitsEntry(cache, windows_[5]), -1);

    Paint(1, RGB(255, 255, 255));
    Paint(3, RGB(255, 255, 255));
    EXPECT_EQ(RestoreCachedWindowBits(cache, windows_[1]), 1);
    EXPECT_EQ(At(1, 15, 10), RGB(40, 0, 215));
    EXPECT_EQ(At(3, 15, 10), RGB(255, 255, 255)) << "only the window asked for";
    RestoreAllCachedWindowBits(cache);
    EXPECT_EQ(At(3, 29, 19), RGB(120, 0, 135));

    // A window whose bits cannot be grabbed (it has no pixels) leaves the
    // entry free.
    ForgetCachedWindowBits(cache, windows_[4]);
    HWND empty = CreateWindow("CacheTestWindow", "", WS_POPUP, 0, 0, 0, 0, 0, 0, kInstance, nullptr);
    EXPECT_EQ(CacheWindowBits(cache, empty), 0);
    EXPECT_EQ(FindWindowBitsEntry(cache, 0), 4);
    DestroyWindow(empty);
    EXPECT_EQ(CacheWindowBits(cache, windows_[4]), 1);

    EXPECT_EQ(ForgetCachedWindowBits(cache, windows_[1]), 1);
    EXPECT_EQ(RestoreCachedWindowBits(cache, windows_[1]), 0);
    EXPECT_EQ(CacheWindowBits(cache, windows_[5]), 1) << "the freed entry is taken";
    EXPECT_EQ(FindWindowBitsEntry(cache, windows_[5]), 1);
    FlushWindowBitsCache(cache);
    for (HWND w : windows_)
        EXPECT_EQ(FindWindowBitsEntry(cache, w), -1);
    DeleteWindowBitsCache(cache, 1);
}

TEST_F(WindowBitsTest, SavedBitsComeBackOnlyForAnAreaOfTheSavedSize)
{
    SavedBitsRecord record = {};
    HDC dc = GetDC(windows_[0]);
    Fill(dc, RECT{5, 5, 15, 15}, RGB(255, 0, 0));
    RECT area{5, 5, 15, 15};
    SaveChildWindowBits(&record, windows_[0], &area);
    ASSERT_NE(record.bitmap, 0);
    Fill(dc, RECT{0, 0, 30, 20}, RGB(255, 255, 255));

    RECT wider{5, 5, 16, 15};
    EXPECT_EQ(RestoreChildWindowBits(&record, windows_[0], &wider), 0);
    EXPECT_EQ(GetPixel(dc, 6, 6), RGB(255, 255, 255)) << "nothing drawn";
    RECT moved{10, 2, 20, 12};
    EXPECT_EQ(RestoreChildWindowBits(&record, windows_[0], &moved), 1);
    EXPECT_EQ(GetPixel(dc, 10, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 19, 11), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 20, 12), RGB(255, 255, 255));

    // Drawn offscreen first: the memory DC starts white.
    HDC memory = CreateWhiteOffscreenDC(&record, &area, dc);
    ASSERT_NE(memory, 0);
    EXPECT_EQ(GetPixel(memory, 9, 9), RGB(255, 255, 255));
    Fill(memory, RECT{0, 0, 5, 10}, RGB(0, 0, 255));
    EndOffscreenDC(&record, memory, windows_[0], &area);
    EXPECT_EQ(RestoreChildWindowBits(&record, windows_[0], &area), 1);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 12, 12), RGB(255, 255, 255));
    ReleaseDC(windows_[0], dc);

    DeleteSavedBitsBitmap(&record);
    EXPECT_EQ(record.bitmap, 0);
    EXPECT_EQ(RestoreChildWindowBits(&record, windows_[0], &area), 0);
}

} // namespace
