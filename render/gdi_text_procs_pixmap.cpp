// Text that GDI cannot draw in place: rotated raster fonts, exclusive-or text
// and text handed to the text-effect tool. The text is drawn unrotated into an
// offscreen pixel map on a white ground, the map is turned to the port's
// angle, and the map is drawn into the port with white left transparent (or
// with exclusive-or).
#include <algorithm>
#include <cstring>

#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "render/draw_port.h"
#include "render/gdi_text_procs.h"
#include "render/port_rotation.h"
#include "render/view_mapping.h"
#include "text/rotating_pixmap.h"
#include "win/gdi.h"

namespace {

constexpr int16_t kXorPenMode = 10;
constexpr int32_t kTextEffectMessage = 195;
constexpr int16_t kMapDepth = 4;
// The text-state bytes from spaceWidth to the text scale: six longs.
constexpr size_t kSpacingFrom = offsetof(DrawPort, spaceWidth);
constexpr size_t kSpacingBytes = offsetof(DrawPort, textFlags) - kSpacingFrom;

// The unrotated size of the text as it will be drawn, effects included.
SIZE TextBoxSize(HDC dc, const DrawPort* port, const char* text, int16_t count)
{
    SIZE size = {};
    GetTextExtentPoint(dc, text, count, &size);
    int16_t grow = 0;
    if (port->textFace & kFaceShadow)
        grow = static_cast<int16_t>(GetTextEffectWidth(0) + 1);
    else if (port->textFace & kFaceOutline)
        grow = 2;
    if (grow != 0) {
        size.cy += grow;
        for (int16_t i = 0; i < count; ++i)
            if (text[i] != ' ')
                size.cx += grow;
    }
    return size;
}

// The window box the turned text covers, and a box of the unrotated size
// centred on it; false when the text has no size.
bool TextBoxes(const DrawPort* port, POINT at, SIZE size, int32_t ascent, bool baseline, RECT* centred,
               POINT* centre)
{
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    int32_t top = baseline ? -ascent : 0;
    const int32_t corners[4][2] = {{0, top}, {size.cx, top}, {size.cx, top + size.cy}, {0, top + size.cy}};
    int32_t left = INT32_MAX, right = INT32_MIN, up = INT32_MAX, down = INT32_MIN;
    for (const auto& c : corners) {
        LongPt v = {static_cast<Fixed>(c[1]) << 16, static_cast<Fixed>(c[0]) << 16};
        if (port->rotationOn)
            RotateVector(&v);
        int32_t x = at.x + FixRound(v.h);
        int32_t y = at.y + FixRound(v.v);
        left = std::min(left, x);
        right = std::max(right, x);
        up = std::min(up, y);
        down = std::max(down, y);
    }
    // The box must stay in the window's 16-bit coordinates.
    if (left - size.cx < INT16_MIN || right + size.cx > INT16_MAX || up - size.cy < INT16_MIN
        || down + size.cy > INT16_MAX)
        return false;
    *centre = {static_cast<int16_t>((left + right) / 2), static_cast<int16_t>((up + down) / 2)};
    centred->left = static_cast<int16_t>(centre->x - size.cx / 2);
    centred->top = static_cast<int16_t>(centre->y - size.cy / 2);
    centred->right = static_cast<int16_t>(centred->left + size.cx);
    centred->bottom = static_cast<int16_t>(centred->top + size.cy);
    return true;
}

// Draws the text at the map's top-left corner with the outer port's text
// style, colours and font; the map's port is current.
void DrawIntoMap(const DrawPort* outer, HDC outerDC, HGDIOBJ font, const char* text, int16_t count)
{
    DrawPort* own = CurrentPort();
    HDC dc = own->dc;
    own->textFont = outer->textFont;
    own->textSize = outer->textSize;
    own->textFace = outer->textFace;
    std::memcpy(reinterpret_cast<uint8_t*>(own) + kSpacingFrom,
                reinterpret_cast<const uint8_t*>(outer) + kSpacingFrom, kSpacingBytes);
    own->textFlags = outer->textFlags;
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, 0);
    MoveTo(dc, 0, 0);
    SetTextColor(dc, GetTextColor(outerDC));
    SetBkColor(dc, GetBkColor(outerDC));
    SetROP2(dc, R2_COPYPEN);
    HGDIOBJ before = SelectObject(dc, font);
    if (outer->textFace & (kFaceOutline | kFaceShadow))
        PortTextOut(dc, 0, 0, text, count);
    else
        TextOut(dc, 0, 0, text, count);
    SelectObject(dc, before);
}

// The text-effect tool draws on the map, now device-independent, through
// its port.
void HandToTextEffectTool(COffscrnPixMap* map, int32_t spacing)
{
    map->DeleteOffDC();
    map->ConvertDevToDib();
    if (map->BeginOffscreen() != 0)
        return;
    int16_t tool = FindToolIndex(FourCharCodeOf("TexU"));
    if (tool >= 0)
        SendToolMessage(tool, &spacing, kTextEffectMessage, reinterpret_cast<intptr_t>(CurrentPort()));
    map->EndOffscreen();
}

} // namespace

int16_t DrawTextThroughPixMap(HDC dc, int32_t position, const char* text, int16_t count)
{
    DrawPort* port = CurrentPort();
    if (port == nullptr || dc == 0 || text == nullptr || count <= 0)
        return 0;
    int32_t spacing = port->extraSpacing[0];
    bool handOver = (spacing & kExtraSpacingThroughPixMap) != 0;
    if (!port->rotationOn && port->penMode != kXorPenMode && !handOver) {
        TextOut(dc, 0, 0, text, count);
        return 1;
    }
    port->extraSpacing[0] = spacing & ~kExtraSpacingThroughPixMap;
    int16_t degrees = port->rotationOn ? static_cast<int16_t>(port->rotation.m02 / 10) : 0;

    // Measured and drawn with the font as it is without the rotation.
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, font);
    if (port->unrotatedFont != 0)
        font = port->unrotatedFont;
    HGDIOBJ before = SelectObject(dc, font);
    SIZE size = TextBoxSize(dc, port, text, count);
    TEXTMETRIC metrics = {};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, before);
    UINT align = GetTextAlign(dc);
    POINT at = {static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
    RECT box = {};
    POINT centre = {};
    int16_t drawn = 0;
    RotatingPixMap* map = nullptr;
    if (TextBoxes(port, at, size, metrics.tmAscent, (align & TA_BASELINE) == TA_BASELINE, &box, &centre))
        map = NewRotatingPixMap(port->viewScaleH);
    LongRect bounds = {};
    if (map != nullptr) {
        RectToLongRect(&box, &bounds);
        if (map->IOffPixMap(&bounds, kMapDepth, static_cast<int16_t>(size.cx), static_cast<int16_t>(size.cy),
                            nullptr, static_cast<int32_t>(kPixMapDeviceFlag))
                != 0
            || map->BeginOffscreen() != 0) {
            map->Dispose();
            map = nullptr;
        }
    }
    if (map != nullptr) {
        DrawIntoMap(port, dc, font, text, count);
        map->EndOffscreen();
        LongPt pivot = {static_cast<Fixed>(centre.y) << 16, static_cast<Fixed>(centre.x) << 16};
        RECT scratch = {};
        bool turned = degrees == 0 || map->RotateByDegreeAroundPt(&scratch, static_cast<int16_t>(-degrees), &pivot, 0) == 0;
        if (turned) {
            map->SetCopyMode(port->penMode == kXorPenMode ? kXorPenMode : 1);
            if (handOver)
                HandToTextEffectTool(map, spacing);
            map->DrawAll(0);
            drawn = 1;
        }
        map->Dispose();
    }
    port->extraSpacing[0] = spacing;
    if (drawn && !port->rotationOn && (align & TA_UPDATECP))
        MoveTo(dc, static_cast<int16_t>(at.x + size.cx), at.y);
    return drawn;
}
