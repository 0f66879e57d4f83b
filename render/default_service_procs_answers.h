// Procedures the program calls at fixed moments (a layer switch, an undo of
// the colour table, a confirmation, an object about to take an effect) whose
// answer in this program is a constant. Their callers are written against
// these answers; none of them changes any state.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

int16_t AttributeChangeHookStub(int16_t id);                  // 0
void BeginTextEditHookStub(Handle text, int32_t value);
int32_t AttachedTextQueryStub(int16_t id);                    // 0
void TextDrawHookStub(int16_t zero, int16_t id);
void ChangedRectHookStub(const RECT* rect);
void AttachedTextBoundsStub(int16_t a, int16_t b);
void AdjustRectStub(RECT* rect, int16_t penWidth);            // the rectangle stays
void ObjectTableFullStub(int32_t value);
void LayerSwitchNotifyStub(int16_t layer);
void LayerSwitchHookStub();
int16_t LayerSwitchQueryStub();                               // 0
// Copying an object's data is allowed when this exceeds its size + 10,000.
int32_t FreeMemConstant();                                    // 50,000,000
int32_t SetPortStub2(int32_t value);                          // 0
int32_t ZeroQueryStub();                                      // 0
void UndoHookStub();
int16_t PaletteRefreshNotifyStub(int32_t value);              // 0
int16_t PaletteRefreshQueryStub2();                           // 0
int16_t PaletteRefreshQueryStub();                            // -1
void PaletteRefreshHookStub();
int16_t ReadoutQueryStub(const RECT* rect, int16_t a, int16_t b, int16_t* out); // 0, out unchanged
int32_t RectQueryStub(const uint8_t* pattern);                // 0: no pattern is special
void AlertHookStub2();
void AlertHookStub();
// 1 for every confirmation: the undo code goes on without undo, and the free
// rotation never takes its path for an answer of 2.
int16_t AlwaysConfirmStub(int16_t number, int16_t a, int16_t b);
int16_t EffectQueryStub(int16_t id, void* record);            // 0 (success)
int32_t TextEffectQueryStub(int16_t id);                      // 0
int16_t ColorIndexQueryStub(const void* colour);              // 0
