// Bitmaps and icons from resources. The bytes come from modules and are checked
// before use: a bitmap is a packed DIB; an icon group lists images by number; an
// icon image is a DIB twice the icon's height, the colour image above a one-bit
// AND mask. An icon is kept in a global memory block naming two GDI bitmaps,
// the mask (one bit) and the colour image, drawn as AND then XOR.
#include <cstring>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/kernel/resource_bytes.h"
#include "platform/user/startup.h"
#include "platform/user/system_bitmaps.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr DWORD kIconMagic = 0x4E4F4349UL;  // "ICON"
constexpr int kSystemIconSize = 32;

struct IconRecord {
    DWORD magic;
    HBITMAP mask;    // one bit a pixel: 1 keeps the screen
    HBITMAP colour;  // black outside the shape
    int16_t width;
    int16_t height;
    BOOL system;
};

struct SystemIcon {
    WORD id;
    HICON icon;
};

std::vector<SystemIcon>& SystemIcons()
{
    static std::vector<SystemIcon> icons;
    return icons;
}

uint16_t Word(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool ReadIcon(HICON icon, IconRecord* record)
{
    if (!icon || GlobalSize(icon) < sizeof(IconRecord))
        return false;
    void* p = GlobalLock(icon);
    if (!p)
        return false;
    memcpy(record, p, sizeof(IconRecord));
    GlobalUnlock(icon);
    return record->magic == kIconMagic;
}

HICON MakeIcon(HBITMAP mask, HBITMAP colour, int width, int height, BOOL system)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(IconRecord));
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        if (block)
            GlobalFree(block);
        DeleteObject(mask);
        DeleteObject(colour);
        return 0;
    }
    IconRecord record{kIconMagic, mask, colour, static_cast<int16_t>(width),
                      static_cast<int16_t>(height), system};
    memcpy(p, &record, sizeof record);
    GlobalUnlock(block);
    return block;
}

// A colour bitmap from a checked DIB: the header (patched by the caller when
// needed) and the bits right after its colour table.
// A 1-bit picture whose two colours are black and white (in either order).
bool IsBlackAndWhiteDib(const DibLayout& layout, const BITMAPINFO* info)
{
    if (layout.bitsPerPixel != 1 || layout.colourCount != 2)
        return false;
    auto isGrey = [](const RGBQUAD& q, BYTE level) {
        return q.rgbRed == level && q.rgbGreen == level && q.rgbBlue == level;
    };
    const RGBQUAD* table = info->bmiColors;
    return (isGrey(table[0], 0) && isGrey(table[1], 255)) || (isGrey(table[0], 255) && isGrey(table[1], 0));
}

HBITMAP BitmapFromDib(const uint8_t* header, size_t available, DibLayout* layout, bool monochrome = false)
{
    if (!DibReadLayout(header, available, DIB_RGB_COLORS, layout))
        return 0;
    if (layout->PackedSize() > available)
        return 0;
    // Resource bytes need not be aligned: the header and table are read from a copy.
    std::vector<uint32_t> aligned((layout->BitsOffset() + 3) / 4);
    memcpy(aligned.data(), header, layout->BitsOffset());
    const auto* info = reinterpret_cast<const BITMAPINFO*>(aligned.data());
    HDC screen = GetDC(0);
    if (!screen)
        return 0;
    HBITMAP bitmap = 0;
    if (monochrome && IsBlackAndWhiteDib(*layout, info)) {
        // As Windows does, a black-and-white picture loads as a monochrome
        // bitmap, which draws in the DC's text and background colours.
        bitmap = CreateBitmap(layout->width, layout->height, 1, 1, nullptr);
        if (bitmap && SetDIBits(screen, bitmap, 0, static_cast<UINT>(layout->height),
                                header + layout->BitsOffset(), info, DIB_RGB_COLORS) == 0) {
            DeleteObject(bitmap);
            bitmap = 0;
        }
    } else {
        bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, header + layout->BitsOffset(), info,
                                DIB_RGB_COLORS);
    }
    ReleaseDC(0, screen);
    return bitmap;
}

// The system icons, drawn: a sign on a 32 x 32 square.
void DrawSystemIcon(HDC dc, WORD id)
{
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HBRUSH fill = 0;
    switch (id) {
    case 32513: {  // the stop sign: a red octagon with a white cross
        fill = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        static const POINT octagon[] = {{9, 0}, {22, 0}, {31, 9}, {31, 22},
                                        {22, 31}, {9, 31}, {0, 22}, {0, 9}};
        Polygon(dc, octagon, 8);
        HPEN cross = CreatePen(PS_SOLID, 4, RGB(255, 255, 255));
        SelectObject(dc, cross);
        MoveTo(dc, 10, 10);
        LineTo(dc, 22, 22);
        MoveTo(dc, 22, 10);
        LineTo(dc, 10, 22);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(cross);
        SelectObject(dc, oldBrush);
        break;
    }
    case 32514:    // question, exclamation, information: a sign with its letter
    case 32515:
    case 32516: {
        COLORREF colour = id == 32515 ? RGB(255, 255, 0) : RGB(255, 255, 255);
        fill = CreateSolidBrush(colour);
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        if (id == 32515) {
            static const POINT triangle[] = {{15, 1}, {31, 30}, {0, 30}};
            Polygon(dc, triangle, 3);
        } else {
            Ellipse(dc, 0, 0, 32, 32);
        }
        SelectObject(dc, oldBrush);
        const char* letter = id == 32514 ? "?" : id == 32515 ? "!" : "i";
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, id == 32516 ? RGB(0, 0, 255) : RGB(0, 0, 0));
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SIZE size{};
        GetTextExtentPoint(dc, letter, 1, &size);
        TextOut(dc, (32 - size.cx) / 2, (32 - size.cy) / 2 + (id == 32515 ? 3 : 0), letter, 1);
        SelectObject(dc, oldFont);
        break;
    }
    default: {  // the application: a window with a caption
        fill = CreateSolidBrush(RGB(255, 255, 255));
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        Rectangle(dc, 1, 3, 31, 29);
        HBRUSH caption = CreateSolidBrush(RGB(0, 0, 128));
        RECT bar{2, 4, 30, 9};
        FillRect(dc, &bar, caption);
        DeleteObject(caption);
        SelectObject(dc, oldBrush);
        break;
    }
    }
    SelectObject(dc, oldPen);
    if (fill)
        DeleteObject(fill);
}

// Draws the sign twice, on black (the colour image) and on white: a pixel
// belongs to the icon where either drawing differs from its ground. The mask is
// 1 where the screen stays.
HICON MakeSystemIcon(WORD id)
{
    constexpr int n = kSystemIconSize;
    HDC screen = GetDC(0);
    if (!screen)
        return 0;
    HDC onBlack = CreateCompatibleDC(screen);
    HDC onWhite = CreateCompatibleDC(screen);
    HDC maskDc = CreateCompatibleDC(screen);
    HBITMAP colour = CreateCompatibleBitmap(screen, n, n);
    HBITMAP white = CreateCompatibleBitmap(screen, n, n);
    HBITMAP mask = CreateBitmap(n, n, 1, 1, nullptr);
    ReleaseDC(0, screen);
    bool made = onBlack && onWhite && maskDc && colour && white && mask;
    if (made) {
        HGDIOBJ oldBlack = SelectObject(onBlack, colour);
        HGDIOBJ oldWhite = SelectObject(onWhite, white);
        HGDIOBJ oldMask = SelectObject(maskDc, mask);
        PatBlt(onBlack, 0, 0, n, n, BLACKNESS);
        PatBlt(onWhite, 0, 0, n, n, WHITENESS);
        PatBlt(maskDc, 0, 0, n, n, WHITENESS);
        DrawSystemIcon(onBlack, id);
        DrawSystemIcon(onWhite, id);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                if (GetPixel(onBlack, x, y) != RGB(0, 0, 0) ||
                    GetPixel(onWhite, x, y) != RGB(255, 255, 255))
                    SetPixel(maskDc, x, y, RGB(0, 0, 0));
            }
        }
        SelectObject(onBlack, oldBlack);
        SelectObject(onWhite, oldWhite);
        SelectObject(maskDc, oldMask);
    }
    for (HDC dc : {onBlack, onWhite, maskDc}) {
        if (dc)
            DeleteDC(dc);
    }
    if (white)
        DeleteObject(white);
    if (!made) {
        if (colour)
            DeleteObject(colour);
        if (mask)
            DeleteObject(mask);
        return 0;
    }
    return MakeIcon(mask, colour, n, n, TRUE);
}

HICON SystemIconFor(WORD id)
{
    if (id < 32512 || id > 32516)
        return 0;
    for (const SystemIcon& known : SystemIcons()) {
        if (known.id == id)
            return known.icon;
    }
    HICON icon = MakeSystemIcon(id);
    if (icon)
        SystemIcons().push_back({id, icon});
    return icon;
}

// The image number of the group's 32 x 32 image, else of its first; 0 when the
// group is malformed.
WORD PickIconImage(const WinplatResourceBytes& group)
{
    if (group.size < 6 || Word(group.data) != 0 || Word(group.data + 2) != 1)
        return 0;
    WORD count = Word(group.data + 4);
    if (count == 0 || group.size < 6 + 14u * count)
        return 0;
    WORD chosen = 0;
    for (WORD i = 0; i < count; ++i) {
        const uint8_t* entry = group.data + 6 + 14 * i;
        WORD number = Word(entry + 12);
        if (i == 0)
            chosen = number;
        if (entry[0] == 32 && entry[1] == 32)
            return number;
    }
    return chosen;
}

// An icon image: the header says twice the height; the colour rows come first,
// then the one-bit AND rows (bottom row first, 4-byte aligned).
HICON IconFromImage(const WinplatResourceBytes& image)
{
    if (image.size < kDibHeaderSize)
        return 0;
    std::vector<uint8_t> header(image.data, image.data + image.size);
    int32_t doubled = static_cast<int32_t>(DibField32(header.data(), 8));
    if (doubled <= 0 || doubled % 2 != 0)
        return 0;
    int32_t height = doubled / 2;
    memcpy(header.data() + 8, &height, 4);
    memset(header.data() + 20, 0, 4);  // biSizeImage no longer fits the halved height
    DibLayout layout;
    HBITMAP colour = BitmapFromDib(header.data(), header.size(), &layout);
    if (!colour)
        return 0;
    uint32_t maskStride = DibStride(layout.width, 1);
    uint64_t maskEnd = static_cast<uint64_t>(layout.PackedSize()) + uint64_t{maskStride} * height;
    if (maskEnd > image.size) {
        DeleteObject(colour);
        return 0;
    }
    // CreateBitmap takes top row first, rows word-aligned.
    uint32_t wordStride = ((layout.width + 15) / 16) * 2;
    std::vector<uint8_t> plane(static_cast<size_t>(wordStride) * height, 0xFF);
    const uint8_t* andRows = image.data + layout.PackedSize();
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* from = andRows + static_cast<size_t>(height - 1 - row) * maskStride;
        memcpy(plane.data() + static_cast<size_t>(row) * wordStride, from, (layout.width + 7) / 8);
    }
    HBITMAP mask = CreateBitmap(layout.width, height, 1, 1, plane.data());
    if (!mask) {
        DeleteObject(colour);
        return 0;
    }
    return MakeIcon(mask, colour, layout.width, height, FALSE);
}

}  // namespace

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    UserEnsureStarted();
    if (!name)
        return 0;
    if (!instance)
        return IS_INTRESOURCE(name) ? UserLoadSystemBitmap(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)))
                                    : 0;
    WinplatResourceBytes bytes{};
    if (!WinplatFindResourceBytes(instance, RT_BITMAP, name, &bytes))
        return 0;
    DibLayout layout;
    return BitmapFromDib(bytes.data, bytes.size, &layout, true);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    UserEnsureStarted();
    if (!name)
        return 0;
    if (!instance)
        return IS_INTRESOURCE(name) ? SystemIconFor(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)))
                                    : 0;
    WinplatResourceBytes group{};
    if (!WinplatFindResourceBytes(instance, RT_GROUP_ICON, name, &group))
        return 0;
    WORD number = PickIconImage(group);
    WinplatResourceBytes image{};
    if (!number || !WinplatFindResourceBytes(instance, RT_ICON, MAKEINTRESOURCE(number), &image))
        return 0;
    return IconFromImage(image);
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    IconRecord record{};
    if (!dc || !ReadIcon(icon, &record))
        return FALSE;
    HDC source = CreateCompatibleDC(dc);
    if (!source)
        return FALSE;
    HGDIOBJ old = SelectObject(source, record.mask);
    BitBlt(dc, x, y, record.width, record.height, source, 0, 0, SRCAND);
    SelectObject(source, record.colour);
    BitBlt(dc, x, y, record.width, record.height, source, 0, 0, SRCINVERT);
    SelectObject(source, old);
    DeleteDC(source);
    return TRUE;
}

BOOL DestroyIcon(HICON icon)
{
    IconRecord record{};
    if (!ReadIcon(icon, &record) || record.system)
        return FALSE;
    DeleteObject(record.mask);
    DeleteObject(record.colour);
    GlobalFree(icon);
    return TRUE;
}
