// Field accessors over the active document's records.
#include "document/object_fields.h"

#include <cstring>

#include "document/object_table.h"

namespace {

ObjectRecord* Record(int16_t id)
{
    return IsObjectIdInUse(id) ? GetObjectRecord(id) : nullptr;
}

} // namespace

void GetObjectRect(int16_t id, RECT* out)
{
    const ObjectRecord* r = Record(id);
    if (!r || !out)
        return;
    out->left = r->bounds[0];
    out->top = r->bounds[1];
    out->right = r->bounds[2];
    out->bottom = r->bounds[3];
}

uint8_t GetObjectKind(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->kind : 0;
}

uint8_t SetObjectKind(int16_t id, uint8_t kind)
{
    ObjectRecord* r = Record(id);
    if (!r)
        return 0;
    r->kind = kind;
    return kind;
}

uint16_t GetObjectFlags(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->flags : 0;
}

uint16_t SetObjectFlags(int16_t id, uint16_t flags)
{
    ObjectRecord* r = Record(id);
    if (!r)
        return 0;
    r->flags = flags;
    return flags;
}

uint32_t GetObjectDataSize(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->dataSize : 0;
}

int16_t GetObjectWord26(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->param1 : 0;
}

int16_t GetObjectWord28(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->param2 : 0;
}

int16_t SetObjectWord30(int16_t id, int16_t value)
{
    ObjectRecord* r = Record(id);
    if (!r)
        return 0;
    r->param3 = value;
    return value;
}

int16_t GetObjectParent(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->parent : 0;
}

int16_t GetObjectZIndex(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->zIndex : 0;
}

int16_t GetNextAttached(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->nextAttached : 0;
}

int16_t SetNextAttached(int16_t id, int16_t next)
{
    ObjectRecord* r = Record(id);
    if (!r)
        return 0;
    r->nextAttached = next;
    return next;
}

int16_t GetLinkedObject(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->linked : 0;
}

int16_t GetObjectRotation(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->rotation : 0;
}

int32_t GetLinkOffsetA(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->linkOffset[0] : 0;
}

int32_t SetLinkOffsetA(int16_t id, int32_t value)
{
    ObjectRecord* r = Record(id);
    if (!r)
        return 0;
    r->linkOffset[0] = value;
    return value;
}

uint32_t GetObjectToolCode(int16_t id)
{
    const ObjectRecord* r = Record(id);
    return r ? r->toolCode : 0;
}

uint32_t SetObjectToolCode(int16_t id, uint32_t code)
{
    ObjectRecord* r = Record(id);
    if (!r)
        return 0;
    r->toolCode = code;
    return code;
}

void SetObjectForeRGB(int16_t id, const uint16_t* rgb)
{
    ObjectRecord* r = Record(id);
    if (r && rgb)
        std::memcpy(r->foreColor, rgb, sizeof r->foreColor);
}

void SetObjectBackRGB(int16_t id, const uint16_t* rgb)
{
    ObjectRecord* r = Record(id);
    if (r && rgb)
        std::memcpy(r->backColor, rgb, sizeof r->backColor);
}
