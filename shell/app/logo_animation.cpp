// The logo animation. It paces itself by busy waiting (it holds the user
// interface until the user clicks), and its positions live for the program's
// life, so a later showing continues where the last one stopped.
#include "shell/app/logo_animation.h"

#include <cstdio>
#include <cstring>

#include "shell/app/interface_drawing.h"
#include "win/gdi.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/user.h"

namespace {

constexpr int kFerrFrames = 3;
constexpr int kLogoFrames = 12;
constexpr int kTextLines = 32;

const char* const kScrollText[kTextLines] = {
    "Mardel",
    "",
    "Drawing and painting",
    "for Windows",
    "",
    "Version 3.52",
    "",
    "Objects and paintings",
    "on one page",
    "",
    "Lines, curves and shapes",
    "Text along paths",
    "Layers and guides",
    "Colour sets and patterns",
    "Brushes, sprays and fills",
    "",
    "Tools come and go",
    "as modules",
    "",
    "Made with patience",
    "and a great deal of coffee",
    "",
    "Thank you for drawing",
    "with us",
    "",
    "",
    "Click twice to go back",
    "",
    "",
    "",
    "",
    "",
};

// What one run draws with.
struct Stage {
    HDC target = 0;
    HDC sprite = 0;       // the sprite DC: each bitmap is selected into it to blit
    HDC text = 0;         // holds the scrolling text bitmap
    HBITMAP textBitmap = 0;
    HGDIOBJ spriteFirst = 0;  // the sprite DC's own bitmap (from its first select), put back
    HGDIOBJ textFirst = 0;
    int textWidth = 0;
    int textHeight = 0;
    HBITMAP winLogo = 0;
    HBITMAP ferr[kFerrFrames] = {};
    HBITMAP logo[kLogoFrames] = {};
    SIZE winLogoSize{};
    SIZE ferrSize{};
    SIZE logoSize{};
};

// Positions kept from one showing to the next.
struct Motion {
    float scroll = -100.0f;
    float frame = -50.0f;
    int16_t runnerX = -200;
    int runnerFrame = 0;
};

Motion gMotion;

// A time of day in hundredths that does not wrap with the tick count.
struct AnimationClock {
    DWORD lastTicks = 0;
    uint64_t elapsed = 0;  // milliseconds, extended past the tick count's wrap
    bool started = false;
    uint64_t mark = 0;
};

AnimationClock gClock;

uint64_t Hundredths()
{
    DWORD now = GetTickCount();
    if (!gClock.started) {
        gClock.started = true;
        gClock.lastTicks = now;
    }
    gClock.elapsed += static_cast<DWORD>(now - gClock.lastTicks);
    gClock.lastTicks = now;
    return gClock.elapsed / 10;
}

void MarkAnimationTime()
{
    gClock.mark = Hundredths();
}

void WaitAnimationTime(int hundredths)
{
    while (Hundredths() < gClock.mark + static_cast<uint64_t>(hundredths)) {
    }
    gClock.mark = 0;
}

void BusyDelay(int iterations)
{
    volatile int count = 0;
    while (count < iterations)
        count = count + 1;
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP info{};
    if (bitmap && GetObject(bitmap, sizeof info, &info) == sizeof info)
        return SIZE{info.bmWidth, info.bmHeight};
    return SIZE{0, 0};
}

// Blits the bitmap (nothing when it is missing) at its given size.
void Blit(Stage& stage, HBITMAP bitmap, SIZE size, int x, int y)
{
    if (!bitmap)
        return;
    HGDIOBJ previous = SelectObject(stage.sprite, bitmap);
    if (!stage.spriteFirst)
        stage.spriteFirst = previous;
    BitBlt(stage.target, x, y, size.cx, size.cy, stage.sprite, 0, 0, SRCCOPY);
}

HBITMAP LoadNamed(const char* name)
{
    HBITMAP bitmap = LoadBitmap(ProgramResourceInstance(), name);
    if (!bitmap)
        MessageBeep(1);
    return bitmap;
}

void LoadPictures(Stage& stage)
{
    char name[16];
    for (int i = 0; i < kFerrFrames; ++i) {
        snprintf(name, sizeof name, "FERR%d", i + 1);
        stage.ferr[i] = LoadNamed(name);
    }
    stage.winLogo = LoadNamed("MRWINLOGO");
    for (int i = 0; i < kLogoFrames; ++i) {
        snprintf(name, sizeof name, "LOGO%d", i + 1);
        stage.logo[i] = LoadNamed(name);
    }
    stage.ferrSize = SizeOf(stage.ferr[0]);
    stage.winLogoSize = SizeOf(stage.winLogo);
    stage.logoSize = SizeOf(stage.logo[0]);
}

void DeletePictures(Stage& stage)
{
    if (stage.winLogo)
        DeleteObject(stage.winLogo);
    for (HBITMAP bitmap : stage.ferr) {
        if (bitmap)
            DeleteObject(bitmap);
    }
    for (HBITMAP bitmap : stage.logo) {
        if (bitmap)
            DeleteObject(bitmap);
    }
}

void FillBlack(HDC dc, int left, int top, int right, int bottom)
{
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, left, top, right, bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

// The credits, white on black, centred line by line.
bool MakeScrollTextBitmap(Stage& stage)
{
    HDC dc = stage.text;
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    stage.textWidth = metrics.tmMaxCharWidth * 20 - 40;
    stage.textHeight = metrics.tmHeight * kTextLines + 100;
    if (stage.textWidth <= 0 || stage.textHeight <= 0)
        return false;
    stage.textBitmap = CreateCompatibleBitmap(stage.target, stage.textWidth, stage.textHeight);
    if (!stage.textBitmap)
        return false;
    stage.textFirst = SelectObject(dc, stage.textBitmap);
    FillBlack(dc, 0, 0, stage.textWidth + 1, stage.textHeight + 1);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    for (int i = 0; i < kTextLines; ++i) {
        const char* line = kScrollText[i];
        int length = static_cast<int>(strlen(line));
        SIZE size{};
        GetTextExtentPoint(dc, line, length, &size);
        TextOut(dc, (stage.textWidth - size.cx) / 2 - 20, i * metrics.tmHeight + 100, line, length);
    }
    return true;
}

// The logo rises from the bottom, falls back and rises again; then the first
// logo frame does the same and slides to the left edge.
void PlayLogoIntro(Stage& stage)
{
    int x = (kStageWidth - stage.winLogoSize.cx) / 2;
    auto winStep = [&](int y) {
        Blit(stage, stage.winLogo, stage.winLogoSize, x, y);
        BusyDelay(15000);
    };
    for (int y = 220; y >= 111; --y)
        winStep(y);
    for (int y = 110; y <= 219 - stage.ferrSize.cy; ++y)
        winStep(y);
    for (int y = 219 - stage.ferrSize.cy; y >= 1; --y)
        winStep(y);

    x = (kStageWidth - stage.logoSize.cx) / 2;
    auto logoStep = [&](int atX, int y) {
        Blit(stage, stage.logo[0], stage.logoSize, atX, y);
        BusyDelay(30000);
    };
    for (int y = 220; y >= 111; --y)
        logoStep(x, y);
    for (int y = 110; y <= 219 - stage.logoSize.cy; ++y)
        logoStep(x, y);
    for (int y = 219 - stage.logoSize.cy; y >= 86; --y)
        logoStep(x, y);
    for (int atX = x; atX >= 1; --atX)
        logoStep(atX, 85);
    if (stage.spriteFirst)
        SelectObject(stage.sprite, stage.spriteFirst);
}

void StepScrollText(Stage& stage)
{
    int row = static_cast<int>(gMotion.scroll);
    if (row >= 0)
        BitBlt(stage.target, 145, 70, stage.textWidth, 80, stage.text, 0, row, SRCCOPY);
    float next = gMotion.scroll + 1.0f;
    gMotion.scroll = next >= static_cast<float>(stage.textHeight) ? 0.0f : next;
}

void StepLogoSprites(Stage& stage)
{
    int frame = gMotion.frame > 0.0f ? static_cast<int>(gMotion.frame) : 0;
    if (frame >= kLogoFrames)
        frame = kLogoFrames - 1;
    Blit(stage, stage.logo[frame], stage.logoSize, 5, 85);
    HBITMAP runner = stage.ferr[gMotion.runnerFrame];
    Blit(stage, runner, stage.ferrSize, gMotion.runnerX, 160);
    Blit(stage, runner, stage.ferrSize, gMotion.runnerX - kStageWidth, 160);
    float next = gMotion.frame + 0.75f;
    gMotion.frame = next >= 12.0f ? -10.0f : next;
    gMotion.runnerFrame = (gMotion.runnerFrame + 1) % kFerrFrames;
    if (gMotion.runnerX + 3 < kStageWidth + 45)
        gMotion.runnerX = static_cast<int16_t>(gMotion.runnerX + 3);
    else
        gMotion.runnerX = static_cast<int16_t>(gMotion.runnerX - kStageWidth);
}

void RunLogoAnimation(HDC dc)
{
    Stage stage;
    stage.target = dc;
    stage.sprite = CreateCompatibleDC(dc);
    stage.text = stage.sprite ? CreateCompatibleDC(dc) : 0;
    if (!stage.sprite || !stage.text) {
        if (stage.sprite)
            DeleteDC(stage.sprite);
        return;
    }
    if (!MakeScrollTextBitmap(stage)) {
        DeleteDC(stage.sprite);
        DeleteDC(stage.text);
        return;
    }
    LoadPictures(stage);
    FillBlack(dc, 0, 0, kStageWidth, kStageHeight);
    PlayLogoIntro(stage);
    GetAsyncKeyState(VK_LBUTTON);
    GetAsyncKeyState(VK_RBUTTON);
    for (int counted = 0; counted < 2;) {
        MarkAnimationTime();
        StepScrollText(stage);
        StepLogoSprites(stage);
        if (GetAsyncKeyState(VK_LBUTTON) || GetAsyncKeyState(VK_RBUTTON))
            ++counted;
        WaitAnimationTime(2);
    }
    if (stage.spriteFirst)
        SelectObject(stage.sprite, stage.spriteFirst);
    SelectObject(stage.text, stage.textFirst);
    DeleteDC(stage.sprite);
    DeleteDC(stage.text);
    DeleteObject(stage.textBitmap);
    DeletePictures(stage);
}

}  // namespace

void PlayLogoAnimation(HWND box)
{
    HDC dc = GetDC(box);
    if (!dc)
        return;
    RECT client;
    GetClientRect(box, &client);
    FillBlack(dc, client.left, client.top, client.right, client.bottom);
    int dy = (client.bottom - client.top - kStageHeight) / 2;
    int dx = (client.right - client.left - kStageWidth) / 2;
    SetWindowOrg(dc, dx > 0 ? -dx : 0, dy > 0 ? -dy : 0);
    RunLogoAnimation(dc);
    ReleaseDC(box, dc);
}
