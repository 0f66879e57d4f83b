// The live control-line slots.
#include "shapes/pointedit/handle_slots.h"

#include "shapes/pointedit/point_marks.h"

namespace {

struct HandleSlot {
    int16_t shown;
    LongPt a;
    LongPt b;
};

HandleSlot gSlots[kHandleSlotCount] = {};
bool gKeepOnce = false;

bool Valid(int16_t slot)
{
    return slot >= 0 && slot < kHandleSlotCount;
}

} // namespace

void SetHandleSlot(int16_t slot, const LongPt* a, const LongPt* b, int16_t state)
{
    if (!Valid(slot))
        return;
    if (a != nullptr)
        gSlots[slot].a = *a;
    if (b != nullptr)
        gSlots[slot].b = *b;
    gSlots[slot].shown = state;
}

int16_t ShowHandleSlots(int16_t slot, int16_t state)
{
    int16_t first = slot < 0 ? 0 : slot;
    int16_t last = slot < 0 ? kHandleSlotCount - 1 : slot;
    if (!Valid(first) || !Valid(last))
        return 0;
    int16_t previous = gSlots[first].shown;
    for (int16_t i = first; i <= last; ++i) {
        if ((gSlots[i].shown != 0) == (state != 0))
            continue;
        DrawControlLine(&gSlots[i].a, &gSlots[i].b);
        gSlots[i].shown = state;
    }
    return previous;
}

int16_t GetHandleSlot(int16_t slot, LongPt* a, LongPt* b)
{
    if (!Valid(slot))
        return 0;
    if (a != nullptr)
        *a = gSlots[slot].a;
    if (b != nullptr)
        *b = gSlots[slot].b;
    return gSlots[slot].shown;
}

void ResetHandleSlots()
{
    if (gKeepOnce)
        gKeepOnce = false;
    else
        ShowHandleSlots(-1, 0);
    for (HandleSlot& slot : gSlots)
        slot = HandleSlot{};
}

void KeepHandleSlotsOnce()
{
    gKeepOnce = true;
}
