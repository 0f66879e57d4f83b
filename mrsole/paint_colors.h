// What an object pasted into a paint object needs besides its drawing: the
// colours it draws with, gathered by drawing it through port procedures that
// only record, and its silhouette drawn into the selection's mask.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

struct ColorStruct;
struct PaintObjectData;

namespace mrsole {

constexpr int16_t kMaxCollectedColors = 256;
// The value that is never collected (a colour table's free-entry mark).
constexpr uint32_t kNoCollectedColor = 1;

// The colours of the last CollectObjectColors, 0x00RRGGBB each, black and
// white first.
struct CollectedColors {
    uint32_t colors[kMaxCollectedColors] = {};
    int16_t count = 0;
};
CollectedColors& Collected();

void CollectObjectColors(int16_t object);
// The object drawn solid black into the floating selection's mask; a paint
// object marks its whole rectangle.
void DrawObjectSilhouette(int16_t object);

// The replacement port procedures.
void NullProc();
void MySetForeColor(const ColorStruct* color);
void MyDrawImage(int16_t verb, const LongRect* rect, const PaintObjectData* image);

} // namespace mrsole
