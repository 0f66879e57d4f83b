// Primitives that have no effect in this program.
#include "render/mac_primitives_inert.h"

#include <cstring>

#include "core/active_document.h"

void CharExtraStub(Fixed) {}

int16_t EffectClickQueryStub(int16_t, int16_t)
{
    return 0;
}

void SysBeepStub(int16_t) {}

int16_t SetPortStub(void*)
{
    return 0;
}

void ClipRectStub(const RECT*) {}
void InsetRectStub(RECT*, int16_t, int16_t) {}
void SetHiliteModeStub() {}
void RGBForeColorStub(const RGBColor*) {}
void RGBBackColorStub(const RGBColor*) {}

int16_t GetForeColorStub(RGBColor*)
{
    return 0;
}

void GetBackColorStub(RGBColor*) {}
void ForeColorStub(int32_t) {}
void BackColorStub(int32_t) {}
void PenModeStub(int16_t) {}
void PenSizeStub(int16_t, int16_t) {}
void TextModeStub(int16_t) {}

int16_t FontMetricTestStub(int32_t)
{
    return 0;
}

int16_t PaletteQueryStub(int32_t)
{
    return 0;
}

void SetPaletteEntryStub(int32_t, int16_t, const void*) {}

uint32_t GetDocStateHeadLong()
{
    uint32_t head;
    std::memcpy(&head, ActiveDocumentState(), sizeof head);
    return head;
}
