// The shared transform state.
#include "shapes/effects/effect_state.h"

#include "core/app_globals.h"
#include "document/object_table.h"

namespace {

constexpr int32_t kVarRegenerate = 167;
// The XOR word, the codes and the points below live outside the numbered program variables, so
// only the regenerate flag, the effect kind and the stay-put flag are visible through
// GetAppGlobalShort.
constexpr int32_t kVarEffectKind = 168;
constexpr int32_t kVarSourceStaysPut = 178;

int16_t gRefusalCode = 0;
LongPt gFlipCentre = {};
LongPt gLineCorner = {};

} // namespace

int16_t CurrentEffectKind()
{
    return GetAppGlobalShort(kVarEffectKind);
}

void SetCurrentEffectKind(int16_t kind)
{
    SetAppGlobalShort(kVarEffectKind, kind);
}

int16_t RegenerateFromSource()
{
    return GetAppGlobalShort(kVarRegenerate);
}

void SetRegenerateFromSource(int16_t on)
{
    SetAppGlobalShort(kVarRegenerate, on);
}

int16_t EffectRefusalCode()
{
    return gRefusalCode;
}

void SetEffectRefusalCode(int16_t code)
{
    gRefusalCode = code;
}

LongPt EffectLineCorner()
{
    return gLineCorner;
}

void SetEffectLineCorner(const LongPt* corner)
{
    // A null pointer keeps the previous corner, so a caller cannot clear it this way.
    if (corner)
        gLineCorner = *corner;
}

LongPt FlipCentre()
{
    return gFlipCentre;
}

void SetFlipCentre(const LongPt* centre)
{
    if (centre)
        gFlipCentre = *centre;
}

void SetSourceStaysPut(int16_t on)
{
    SetAppGlobalShort(kVarSourceStaysPut, on);
}

uint16_t SourceFlipWord(int16_t source)
{
    // An id that is not in use reads as 0, the same as a source with no flips recorded.
    if (!IsObjectIdInUse(source))
        return 0;
    return GetObjectRecord(source)->backColor[2];
}

void SetSourceFlipWord(int16_t source, uint16_t flips)
{
    // The whole word is replaced, so callers combine it with SourceFlipWord first; setting it for
    // an id not in use does nothing.
    if (IsObjectIdInUse(source))
        GetObjectRecord(source)->backColor[2] = flips;
}
