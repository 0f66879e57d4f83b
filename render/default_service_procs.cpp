// Small shared routines reached through the service table.
#include "render/default_service_procs.h"

#include <cstring>

#include "document/object_table.h"
#include "paint/paint_object_kind.h"
#include "render/view_mapping.h"
#include "shell/app/interface_drawing.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

alignas(8) uint8_t gEventBlock[kEventBlockBytes + 3];

UINT KindTextString(int16_t code)
{
    switch (code) {
    case kRefusalMetaObject:
        return 3531;
    case kRefusalExternalObject:
        return 3532;
    case kRefusalScaledRotatedText:
        return 3533;
    case kRefusalFlowingText:
        return 3550;
    default:
        return 0;
    }
}

// The 8.8 pen dimension as a Fixed.
Fixed PenFixed(int8_t whole, uint8_t fraction)
{
    return static_cast<Fixed>(static_cast<uint32_t>(static_cast<int32_t>(whole)) << 16
                              | static_cast<uint32_t>(fraction) << 8);
}

} // namespace

RECT* RectFromLongRectRecord(const LongRect* r, RECT* out)
{
    if (!r || !out)
        return out;
    out->left = static_cast<int16_t>(r->left >> 16);
    out->top = static_cast<int16_t>(r->top >> 16);
    out->right = static_cast<int16_t>(r->right >> 16);
    out->bottom = static_cast<int16_t>(r->bottom >> 16);
    return out;
}

LongRect* LongRectFromRect2(const RECT* r, LongRect* out)
{
    if (!r || !out)
        return out;
    out->left = static_cast<Fixed>(r->left) * 65536;
    out->top = static_cast<Fixed>(r->top) * 65536;
    out->right = static_cast<Fixed>(r->right) * 65536;
    out->bottom = static_cast<Fixed>(r->bottom) * 65536;
    return out;
}

void LongRectFromRect(LongRect* out, const RECT* r)
{
    LongRectFromRect2(r, out);
}

int16_t IsShiftKeyDown()
{
    return (GetAsyncKeyState(VK_SHIFT) & 0x8000) ? static_cast<int16_t>(0x8000) : 0;
}

int16_t IsControlKeyDown()
{
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) ? static_cast<int16_t>(0x8000) : 0;
}

void GetObjectDrawBounds(int16_t id, RECT* out)
{
    if (!out || !CurrentObjectTableBase() || !IsObjectIdInUse(id))
        return;
    const ObjectRecord* record = GetObjectRecord(id);
    Fixed w = PenFixed(record->penWidth, record->penWidthFrac) >> 1;
    Fixed h = PenFixed(record->penHeight, record->penHeightFrac) >> 1;
    LongRect r;
    GetObjectLongRect(&r, id);
    r.left -= w;
    r.right += w;
    r.top -= h;
    r.bottom += h;
    LongRectToRect(&r, out);
}

int32_t CompareBytes(const void* a, const void* b, int16_t count)
{
    if (!a || !b)
        return 0;
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (int16_t i = 0; i < count; ++i) {
        if (x[i] != y[i])
            return PackLong(static_cast<int16_t>(i + 1), static_cast<int16_t>(count - i));
    }
    return 0;
}

int32_t PackLong(int16_t low, int16_t high)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16
                                | static_cast<uint16_t>(low));
}

int16_t GetPaintObjectMode(int16_t id)
{
    if (IsMonoPaintObject(id))
        return 1;
    if (!IsColorPaintObject(id))
        return 0;
    return GetObjectRecord(id)->param1;
}

int16_t EffectsRefusalAlert(int16_t code)
{
    char text[kEffectsRefusalBufferChars + 1] = {};
    HINSTANCE instance = ProgramResourceInstance();
    int length = LoadString(instance, kEffectsRefusalString, text, kEffectsRefusalBufferChars);
    if (length <= 0)
        return 0;
    UINT kind = KindTextString(code);
    if (kind != 0 && length < kEffectsRefusalBufferChars - 1)
        LoadString(instance, kind, text + length, kEffectsRefusalBufferChars - length);
    return static_cast<int16_t>(MessageBox(GetActiveWindow(), text, nullptr, MB_ICONEXCLAMATION | MB_OK));
}

void* GetEventBlockPtr()
{
    const uint16_t first = 260, second = 1;
    std::memcpy(gEventBlock, &first, sizeof first);
    std::memcpy(gEventBlock + 19, &second, sizeof second);
    return gEventBlock;
}

void NoOpService83() {}
