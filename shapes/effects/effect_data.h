// The effect data of an effected text: the effect frame and state kept in a
// hidden data object beside the object that shows the text, so that the
// effect can be adjusted again later and redone after the text changed.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// The head of an effect-data object's bytes; the frame's point block follows
// at +88, then two unused bytes.
struct EffectDataRecord {
    LongRect objectBounds;  // the effected object when stored
    LongRect textBounds;    // its source text when stored
    LongRect effectFrame;
    LongRect rotationFrame;
    int16_t effectKind;
    int16_t rememberedHandle;
    int16_t edgeCode;
    int16_t one;
    uint32_t frameSize;
    uint8_t zero[12];
};
static_assert(sizeof(EffectDataRecord) == 88, "the frame block follows at +88");
constexpr int32_t kEffectDataTail = 2;

// Ends the effect run whose handles are shown (the selection leaves state
// 97): an effected text keeps the run's frame and state as its effect data;
// the frame handle and the remembered handle go.
void CloseSpecialEffectEdit();
// Whether the object's stored effect data belongs to the current effect
// kind and the object was only moved since it was stored.
bool MatchesEffectData(int16_t object);
// Redoes the effect of an effected text against the text's current bounds
// (after the text was edited or read from a document); 1 when redone.
int16_t ReapplyTextEffect(int16_t object);
// Whether an effect-data object's bytes hold the frame block they claim.
bool EffectDataFits(int16_t holder);
