// The text attributes of a DC: alignment, character extra and justification.
#include <cmath>

#include "platform/gdi/font_object.h"

UINT SetTextAlign(HDC handle, UINT align)
{
    DCObject* dc = FindDC(handle);
    if (dc == nullptr)
        return 0;
    UINT previous = dc->state.textAlign;
    dc->state.textAlign = align & (TA_UPDATECP | TA_CENTER | TA_BASELINE);
    return previous;
}

UINT GetTextAlign(HDC handle)
{
    DCObject* dc = FindDC(handle);
    return dc ? dc->state.textAlign : 0;
}

// Answers the previous extra, or 0x8000 for a handle that is not a DC.
int SetTextCharacterExtra(HDC handle, int extra)
{
    DCObject* dc = FindDC(handle);
    if (dc == nullptr)
        return static_cast<int16_t>(0x8000);
    int previous = dc->state.textCharacterExtra;
    dc->state.textCharacterExtra = static_cast<int16_t>(extra);
    return previous;
}

int GetTextCharacterExtra(HDC handle)
{
    DCObject* dc = FindDC(handle);
    return dc ? dc->state.textCharacterExtra : static_cast<int16_t>(0x8000);
}

// The extra is kept in device pixels together with the breaks it is still to be
// spread over; drawing uses both up, which is the running error term that
// carries a line's rounding from one run to the next.
int SetTextJustification(HDC handle, int breakExtra, int breakCount)
{
    DCObject* dc = FindDC(handle);
    if (dc == nullptr)
        return 0;
    long extra = std::lround(breakExtra * DCFontScale(*dc).x);
    dc->state.textBreakExtra = static_cast<int16_t>(breakCount > 0 ? extra : 0);
    dc->state.textBreakCount = static_cast<int16_t>(breakCount > 0 ? breakCount : 0);
    return 1;
}
