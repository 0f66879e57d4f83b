// Procedures whose answer in this program is a constant.
#include "render/default_service_procs_answers.h"

constexpr int32_t kFreeMemFigure = 50000000;

int16_t AttributeChangeHookStub(int16_t)
{
    return 0;
}

void BeginTextEditHookStub(Handle, int32_t) {}

int32_t AttachedTextQueryStub(int16_t)
{
    return 0;
}

void TextDrawHookStub(int16_t, int16_t) {}
void ChangedRectHookStub(const RECT*) {}
void AttachedTextBoundsStub(int16_t, int16_t) {}
void AdjustRectStub(RECT*, int16_t) {}
void ObjectTableFullStub(int32_t) {}
void LayerSwitchNotifyStub(int16_t) {}
void LayerSwitchHookStub() {}

int16_t LayerSwitchQueryStub()
{
    return 0;
}

int32_t FreeMemConstant()
{
    return kFreeMemFigure;
}

int32_t SetPortStub2(int32_t)
{
    return 0;
}

int32_t ZeroQueryStub()
{
    return 0;
}

void UndoHookStub() {}

int16_t PaletteRefreshNotifyStub(int32_t)
{
    return 0;
}

int16_t PaletteRefreshQueryStub2()
{
    return 0;
}

int16_t PaletteRefreshQueryStub()
{
    return -1;
}

void PaletteRefreshHookStub() {}

int16_t ReadoutQueryStub(const RECT*, int16_t, int16_t, int16_t*)
{
    return 0;
}

int32_t RectQueryStub(const uint8_t*)
{
    return 0;
}

void AlertHookStub2() {}
void AlertHookStub() {}

int16_t AlwaysConfirmStub(int16_t, int16_t, int16_t)
{
    return 1;
}

int16_t EffectQueryStub(int16_t, void*)
{
    return 0;
}

int32_t TextEffectQueryStub(int16_t)
{
    return 0;
}

int16_t ColorIndexQueryStub(const void*)
{
    return 0;
}
