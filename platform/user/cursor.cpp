// Cursors: the system cursors, cursors made by CreateCursor, the current
// cursor, its show count and its clipping rectangle.
#include <cstring>
#include <vector>

#include "platform/user/cursor_image.h"
#include "platform/user/cursor_resource.h"
#include "platform/user/input_state.h"
#include "platform/user/startup.h"
#include "platform/user/syscommand.h"
#include "platform/user/window_record.h"

static constexpr int kCursorSize = 32;

// A cursor as Windows keeps it: AND and XOR planes of 32x32 one-bit pixels.
// AND 1 XOR 0 leaves the screen, 0 0 black, 0 1 white, 1 1 inverts.
struct Cursor {
    HCURSOR handle = 0;
    WORD systemId = 0;       // the IDC_ number of a system cursor
    HINSTANCE instance = 0;
    int hotX = 0;
    int hotY = 0;
    uint8_t andPlane[kCursorSize * kCursorSize / 8];
    uint8_t xorPlane[kCursorSize * kCursorSize / 8];
};

struct CursorState {
    std::vector<Cursor> cursors;
    HCURSOR current = 0;
    int showCount = 0;       // shown while 0 or more
    WORD nextHandle = 0x0F00;
};

static CursorState& State()
{
    static CursorState state;
    return state;
}

// The system cursors, drawn as text: 'X' black, 'o' white, '~' inverted,
// anything else transparent.
struct CursorArt {
    WORD id;
    int hotX;
    int hotY;
    const char* rows[32];
};

static const CursorArt kSystemCursors[] = {
    {32512, 0, 0, {  // IDC_ARROW
        "X", "XX", "XoX", "XooX", "XoooX", "XooooX", "XoooooX", "XooooooX", "XoooooooX",
        "XooooooooX", "XoooooXXXXX", "XooXooX", "XoX XooX", "XX  XooX", "X    XooX",
        "     XooX", "      XooX", "      XooX", "       XX"}},
    {32513, 4, 8, {  // IDC_IBEAM
        "XXX XXX", "   X", "   X", "   X", "   X", "   X", "   X", "   X", "   X", "   X",
        "   X", "   X", "   X", "   X", "   X", "XXX XXX"}},
    {32514, 7, 10, {  // IDC_WAIT
        "XXXXXXXXXXXXXXX", "XoooooooooooooX", " XXXXXXXXXXXXX", "  XoooooooooX",
        "  XooXoXoXooX", "   XooXoXooX", "    XooXooX", "     XoooX", "      XoX", "      XoX",
        "     XoooX", "    XooooooX", "   XoooXoooX", "  XoooXoXoooX", "  XooXoXoXooX",
        " XXXXXXXXXXXXX", "XoooooooooooooX", "XXXXXXXXXXXXXXX"}},
    {32515, 7, 7, {  // IDC_CROSS
        "       X", "       X", "       X", "       X", "       X", "       X", "",
        "XXXXXX   XXXXXX", "", "       X", "       X", "       X", "       X", "       X",
        "       X"}},
    {32516, 7, 0, {  // IDC_UPARROW
        "       X", "      XoX", "     XoooX", "    XoooooX", "   XoooooooX", "  XXXXoooXXXX",
        "     XoooX", "     XoooX", "     XoooX", "     XoooX", "     XoooX", "     XoooX",
        "     XXXXX"}},
    {32640, 8, 8, {  // IDC_SIZE
        "        X", "       XoX", "      XoooX", "        o", "   X    o    X", "  XX    o    XX",
        " XoooooooooooooX", "  XX    o    XX", "   X    o    X", "        o", "      XoooX",
        "       XoX", "        X"}},
    {32641, 7, 7, {  // IDC_ICON
        "XXXXXXXXXXXXXXX", "XoooooooooooooX", "XoXXXXXXXXXXXoX", "XoXooooooooooXoX",
        "XoXooooooooooXoX", "XoXooooooooooXoX", "XoXooooooooooXoX", "XoXXXXXXXXXXXoX",
        "XoooooooooooooX", "XXXXXXXXXXXXXXX"}},
    {32642, 7, 7, {  // IDC_SIZENWSE
        "XXXXXX", "XooooX", "XoooX", "XooooX", "XoXooX", "XX XooX", "    XooX", "     XooX",
        "      XooX", "       XooX XX", "        XooXoX", "         XooooX", "          XoooX",
        "         XooooX", "         XXXXXX"}},
    {32643, 7, 7, {  // IDC_SIZENESW
        "         XXXXXX", "         XooooX", "          XoooX", "         XooooX",
        "        XooXoX", "       XooX XX", "      XooX", "     XooX", "    XooX",
        "XX XooX", "XoXooX", "XooooX", "XoooX", "XooooX", "XXXXXX"}},
    {32644, 11, 4, {  // IDC_SIZEWE
        "    X             X", "   XX             XX", "  XoXXXXXXXXXXXXXXXoX",
        " XoooooooooooooooooooX", "  XoXXXXXXXXXXXXXXXoX", "   XX             XX",
        "    X             X"}},
    {32645, 4, 11, {  // IDC_SIZENS
        "    X", "   XoX", "  XoooX", " XXXoXXX", "   XoX", "   XoX", "   XoX", "   XoX",
        "   XoX", "   XoX", "   XoX", "   XoX", "   XoX", "   XoX", "   XoX", "   XoX",
        "   XoX", "   XoX", " XXXoXXX", "  XoooX", "   XoX", "    X"}},
};

static void SetBit(uint8_t* plane, int x, int y, bool on)
{
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    uint8_t& byte = plane[y * (kCursorSize / 8) + x / 8];
    byte = on ? (byte | mask) : (byte & ~mask);
}

static bool GetBit(const uint8_t* plane, int x, int y)
{
    return (plane[y * (kCursorSize / 8) + x / 8] >> (7 - (x & 7))) & 1;
}

static Cursor CursorFromArt(const CursorArt& art)
{
    Cursor cursor{};
    cursor.systemId = art.id;
    cursor.hotX = art.hotX;
    cursor.hotY = art.hotY;
    memset(cursor.andPlane, 0xFF, sizeof(cursor.andPlane));
    memset(cursor.xorPlane, 0x00, sizeof(cursor.xorPlane));
    for (int y = 0; y < kCursorSize && art.rows[y]; ++y) {
        const char* row = art.rows[y];
        for (int x = 0; x < kCursorSize && row[x]; ++x) {
            switch (row[x]) {
            case 'X': SetBit(cursor.andPlane, x, y, false); break;
            case 'o':
                SetBit(cursor.andPlane, x, y, false);
                SetBit(cursor.xorPlane, x, y, true);
                break;
            case '~': SetBit(cursor.xorPlane, x, y, true); break;
            default: break;
            }
        }
    }
    return cursor;
}

static Cursor* FindCursor(HCURSOR handle)
{
    if (!handle)
        return nullptr;
    for (Cursor& cursor : State().cursors) {
        if (cursor.handle == handle)
            return &cursor;
    }
    return nullptr;
}

static HCURSOR AddCursor(Cursor cursor)
{
    CursorState& state = State();
    if (state.nextHandle >= 0xFFF0)
        return 0;
    cursor.handle = state.nextHandle;
    state.nextHandle += 2;
    state.cursors.push_back(cursor);
    return cursor.handle;
}

static HCURSOR SystemCursor(WORD id)
{
    for (Cursor& cursor : State().cursors) {
        if (cursor.systemId == id)
            return cursor.handle;
    }
    for (const CursorArt& art : kSystemCursors) {
        if (art.id == id)
            return AddCursor(CursorFromArt(art));
    }
    return 0;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    UserEnsureStarted();
    if (!name)
        return 0;
    uintptr_t value = reinterpret_cast<uintptr_t>(name);
    if (!instance)
        return (value >> 16) == 0 ? SystemCursor(static_cast<WORD>(value)) : 0;
    return UserLoadCursorResource(instance, name);
}

HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height,
                     const void* andPlane, const void* xorPlane)
{
    if (!andPlane || !xorPlane || width <= 0 || height <= 0 || width > kCursorSize ||
        height > kCursorSize || hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        return 0;
    Cursor cursor{};
    cursor.instance = instance;
    cursor.hotX = hotX;
    cursor.hotY = hotY;
    memset(cursor.andPlane, 0xFF, sizeof(cursor.andPlane));
    memset(cursor.xorPlane, 0x00, sizeof(cursor.xorPlane));
    // The planes are word-aligned rows of one-bit pixels.
    int stride = ((width + 15) / 16) * 2;
    const uint8_t* andBits = static_cast<const uint8_t*>(andPlane);
    const uint8_t* xorBits = static_cast<const uint8_t*>(xorPlane);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int index = y * stride + x / 8;
            int shift = 7 - (x & 7);
            SetBit(cursor.andPlane, x, y, (andBits[index] >> shift) & 1);
            SetBit(cursor.xorPlane, x, y, (xorBits[index] >> shift) & 1);
        }
    }
    return AddCursor(cursor);
}

BOOL DestroyCursor(HCURSOR handle)
{
    Cursor* cursor = FindCursor(handle);
    if (!cursor || cursor->systemId)
        return FALSE;
    CursorState& state = State();
    if (state.current == handle)
        state.current = 0;
    state.cursors.erase(state.cursors.begin() + (cursor - state.cursors.data()));
    UserForgetLoadedCursor(handle);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR handle)
{
    CursorState& state = State();
    HCURSOR previous = state.current;
    if (handle && !FindCursor(handle))
        return previous;
    state.current = handle;
    return previous;
}

HCURSOR GetCursor()
{
    return State().current;
}

int ShowCursor(BOOL show)
{
    CursorState& state = State();
    state.showCount += show ? 1 : -1;
    return state.showCount;
}

void ClipCursor(LPCRECT rect)
{
    InputState& input = UserInput();
    if (!rect) {
        input.clip = Box{};
        return;
    }
    Box screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    input.clip = RectToBox(*rect).Intersect(screen);
    if (!input.clip.IsEmpty() && !input.clip.Contains(input.cursor.x, input.cursor.y))
        SetCursorPos(std::clamp<int>(input.cursor.x, input.clip.left, input.clip.right - 1),
                     std::clamp<int>(input.cursor.y, input.clip.top, input.clip.bottom - 1));
}

void GetClipCursor(LPRECT rect)
{
    if (!rect)
        return;
    InputState& input = UserInput();
    Box clip = input.clip;
    if (clip.IsEmpty())
        clip = Box{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    *rect = BoxToRect(clip);
}

HCURSOR UserNcCursor(int hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return SystemCursor(32644);
    case HTTOP:
    case HTBOTTOM: return SystemCursor(32645);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return SystemCursor(32642);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return SystemCursor(32643);
    default: return SystemCursor(32512);
    }
}

void UserDrawCursorInto(uint8_t* frame, int width, int height)
{
    CursorState& state = State();
    const Cursor* cursor = FindCursor(state.current);
    if (!cursor || state.showCount < 0 || !frame)
        return;
    POINT at = UserInput().cursor;
    for (int y = 0; y < kCursorSize; ++y) {
        int screenY = at.y - cursor->hotY + y;
        if (screenY < 0 || screenY >= height)
            continue;
        for (int x = 0; x < kCursorSize; ++x) {
            int screenX = at.x - cursor->hotX + x;
            if (screenX < 0 || screenX >= width)
                continue;
            bool andBit = GetBit(cursor->andPlane, x, y);
            bool xorBit = GetBit(cursor->xorPlane, x, y);
            uint8_t* pixel = frame + (static_cast<size_t>(screenY) * width + screenX) * 3;
            for (int c = 0; c < 3; ++c) {
                uint8_t value = andBit ? pixel[c] : 0;
                pixel[c] = xorBit ? static_cast<uint8_t>(value ^ 0xFF) : value;
            }
        }
    }
}

void UserResetCursors()
{
    CursorState& state = State();
    state.current = 0;
    state.showCount = 0;
    std::erase_if(state.cursors, [](const Cursor& cursor) { return cursor.systemId == 0; });
    UserForgetLoadedCursors();
}
