// Small helpers of the object code.
#include "document/object_helpers.h"

#include <cstring>

#include "core/memory.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/interface_services_system.h"
#include "render/mac_primitives_inert.h"
#include "win/global_memory.h"

namespace {

// Creating objects needs this much room to spare.
constexpr DWORD kFreeMemoryProbe = 70000;

} // namespace

int16_t CheckFreeMemory()
{
    if (!HasEnoughSystemResources())
        return -1;
    HGLOBAL probe = GlobalAlloc(GMEM_MOVEABLE, kFreeMemoryProbe);
    if (!probe)
        return -1;
    GlobalFree(probe);
    return 0;
}

void SetObjectRadius(int16_t h, int16_t v, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    ObjectRecord* r = GetObjectRecord(object);
    r->param1 = h;
    r->param2 = v;
}

int16_t CopyObjectDataToScratch(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return nilHandleErr;
    Handle scratch = ObjectDataScratchHandle();
    uint32_t size = GetObjectRecord(object)->dataSize;
    if (!scratch || SetHandleSizeByRef(&scratch, static_cast<int32_t>(size)) != 0)
        return scratch ? memFullErr : nilHandleErr;
    if (size == 0)
        return 0;
    void* to = LockDocumentHandle(scratch);
    const void* from = GetObjectDataPtr(object);
    if (!to || !from)
        return nilHandleErr;
    std::memcpy(to, from, size);
    return 0;
}

void CenterOfRect(POINT* out, RECT* r)
{
    if (!out || !r)
        return;
    out->x = static_cast<int16_t>(static_cast<int16_t>(r->right - r->left) / 2 + r->left);
    out->y = static_cast<int16_t>(static_cast<int16_t>(r->bottom - r->top) / 2 + r->top);
}

int16_t MaxShort(int16_t a, int16_t b)
{
    return a > b ? a : b;
}

int16_t AbsShort(int16_t v)
{
    return static_cast<int16_t>(v < 0 ? -v : v);
}

Fixed MakeFixed(int16_t integer, uint16_t fraction)
{
    return static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint16_t>(integer)) << 16 | fraction);
}

void SetWideOpenClip()
{
    RECT wide = {-30000, -30000, 32766, 32766};
    ClipRectStub(&wide);
}
