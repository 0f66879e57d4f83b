// Storing, matching and redoing the effect data of effected texts.
#include "shapes/effects/effect_data.h"

#include <cstring>

#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "render/effect_refit.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/geometry/point_block.h"
#include "win/global_memory.h"

namespace {

// HasSourceCopy comes first, so that linked is followed only for an object that has a source.
bool HasTextSource(int16_t object)
{
    return HasSourceCopy(object) && GetObjectRecord(GetObjectRecord(object)->linked)->kind == kKindText;
}

// The effect-data object linked from the object, 0 when none is usable.
int16_t DataHolder(int16_t object)
{
    const int16_t holder = GetObjectRecord(object)->effectData;
    // An id up to kSelectionObject, the object's own id and a freed id all count as no link, so
    // callers need to test for 0 alone.
    if (holder <= kSelectionObject || holder == object || !IsObjectIdInUse(holder))
        return 0;
    return EffectDataFits(holder) ? holder : 0;
}

// The size is not tested here: the holder must come from DataHolder, which has checked it with
// EffectDataFits.
EffectDataRecord ReadRecord(int16_t holder)
{
    EffectDataRecord record;
    std::memcpy(&record, GetObjectDataPtr(holder), sizeof record);
    return record;
}

// Replaces the 88 bytes of the head and leaves the frame block behind them as it was stored.
void WriteRecord(int16_t holder, const EffectDataRecord& record)
{
    std::memcpy(GetObjectDataPtr(holder), &record, sizeof record);
}

// The run's frame and state become the object's effect data.
void StoreEffectData(int16_t object, Handle frame)
{
    ObjectRecord* r = GetObjectRecord(object);
    if (r->effectData > kSelectionObject && r->effectData != object && IsObjectIdInUse(r->effectData)) {
        const int16_t old = r->effectData;
        // The link goes before the holder does, so the object never names a freed id.
        r->effectData = 0;
        DisposeObject(old);
    }
    // This also clears a link that failed the test above. If memory runs out below, the object is
    // left without effect data.
    GetObjectRecord(object)->effectData = 0;
    const int32_t frameSize = GetHandleSize(frame);
    // A frame of five points takes 8 + 5 * 8 = 48 bytes, so its data takes 88 + 48 + 2 = 138.
    const int32_t size = static_cast<int32_t>(sizeof(EffectDataRecord)) + frameSize + kEffectDataTail;
    Handle data = NewHandle(size, GMEM_MOVEABLE);
    auto* bytes = data ? static_cast<uint8_t*>(HLock(data)) : nullptr;
    if (bytes == nullptr) {
        if (data)
            DisposeHandle(data);
        return;
    }
    EffectDataRecord record{};
    GetObjectLongRect(&record.objectBounds, object);
    GetObjectLongRect(&record.textBounds, GetObjectRecord(object)->linked);
    // The fields from here to edgeCode come from the running effect, so the data must be stored
    // before that state is reset.
    record.effectFrame = EffectFrameBounds();
    record.rotationFrame = RotationFrame();
    record.effectKind = CurrentEffectKind();
    record.rememberedHandle = RememberedEffectHandle();
    record.edgeCode = EffectEdgeCode();
    record.one = 1;
    record.frameSize = static_cast<uint32_t>(frameSize);
    // The two tail bytes are not written below, so they get their zeros here.
    std::memset(bytes, 0, static_cast<size_t>(size));
    std::memcpy(bytes, &record, sizeof record);
    std::memcpy(bytes + sizeof record, HLock(frame), static_cast<size_t>(frameSize));
    AttachDataObject(object, data);
    DisposeHandle(data);
}

} // namespace

bool EffectDataFits(int16_t holder)
{
    if (!IsObjectIdInUse(holder) || GetObjectRecord(holder)->kind != kKindEffectData)
        return false;
    const uint32_t size = GetObjectRecord(holder)->dataSize;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(holder));
    const uint32_t head = sizeof(EffectDataRecord);
    // The block's own 8-byte header must be there too, because its point count is read below. The
    // test also keeps size - head from wrapping.
    if (data == nullptr || size < head + 8)
        return false;
    uint32_t frameSize = 0, count = 0;
    std::memcpy(&frameSize, data + offsetof(EffectDataRecord, frameSize), 4);
    // Comparing with size - head, not adding to frameSize, keeps a huge claimed size from
    // overflowing past the check.
    if (frameSize < 8 || frameSize > size - head || frameSize > 65532u)
        return false;
    // The count is read unsigned, so a negative one looks huge and fails. With a frame size of 48
    // at most (48 - 8) / 8 = 5 points fit.
    std::memcpy(&count, data + head + 4, 4);
    // A frame has its four corners.
    return count >= 4 && count <= (frameSize - 8) / 8;
}

void CloseSpecialEffectEdit()
{
    Handle frame = EffectFrameHandle();
    // A Free Rotate run, or one that does not regenerate from the source, stores nothing, but its
    // frame and remembered handle still go below.
    if (frame != 0 && CurrentEffectKind() != kEffectFreeRotate && RegenerateFromSource() != 0) {
        for (int16_t i = 0; i < CountSelected(); ++i) {
            const int16_t object = GetSelectedObject(i);
            if (IsObjectIdInUse(object) && HasTextSource(object)) {
                StoreEffectData(object, frame);
                // There is one frame for the run, so the first selected object with a text source
                // takes it.
                break;
            }
        }
    }
    // The reset comes last because StoreEffectData reads both the frame and the remembered handle.
    // With -1 no handle is remembered.
    DisposeEffectFrame();
    SetRememberedEffectHandle(-1);
}

bool MatchesEffectData(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return false;
    const ObjectRecord* r = GetObjectRecord(object);
    const bool kindTakesData = (r->kind == kKindContainer && r->toolCode == 0) || r->kind == kKindPicture
                               || r->kind == kKindPaint;
    if (!kindTakesData || !HasTextSource(object))
        return false;
    const int16_t holder = DataHolder(object);
    if (holder == 0)
        return false;
    const EffectDataRecord record = ReadRecord(holder);
    LongRect now;
    GetObjectLongRect(&now, object);
    LongRect stored = record.objectBounds;
    // Once the stored rectangle is moved to the current top left, just a change of size can make
    // the two differ. Stored 10 to 50 matches 30 to 70 after a shift of 20, but not 30 to 75.
    OffsetLongRect(&stored, now.left - stored.left, now.top - stored.top);
    return std::memcmp(&stored, &now, sizeof now) == 0 && record.effectKind == CurrentEffectKind();
}

int16_t ReapplyTextEffect(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object) || !HasTextSource(object))
        return 0;
    const int16_t holder = DataHolder(object);
    if (holder == 0)
        return 0;
    // Both values are saved because redoing the effect changes the running state; each exit below
    // puts them back.
    const int16_t refusal = EffectRefusalCode();
    const int16_t kind = CurrentEffectKind();
    if (RefitEffectToAttachedObject(object) != 0) {
        SetEffectRefusalCode(refusal);
        SetCurrentEffectKind(kind);
        return 0;
    }
    // The object is mapped without its link to the holder, which is restored below if both objects
    // still exist.
    GetObjectRecord(object)->effectData = 0;
    const int16_t mapped = MapObjectThroughEffect(object, 0);
    DisposeEffectFrame();
    int16_t result = 0;
    if (IsObjectIdInUse(object) && IsObjectIdInUse(holder)) {
        ObjectRecord* r = GetObjectRecord(object);
        // The link comes back even when mapping failed, so the stored effect is not lost; the
        // record is updated on success alone.
        r->effectData = holder;
        if (mapped == 0 && HasTextSource(object)) {
            EffectDataRecord record = ReadRecord(holder);
            GetObjectLongRect(&record.textBounds, r->linked);
            GetObjectLongRect(&record.objectBounds, object);
            WriteRecord(holder, record);
            // MapObjectThroughEffect marked the object with the effect kind; a redone text does
            // not keep that mark.
            GetObjectRecord(object)->attachFlag = 0;
            result = 1;
        }
    }
    SetEffectRefusalCode(refusal);
    SetCurrentEffectKind(kind);
    return result;
}
