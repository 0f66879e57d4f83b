// Display DCs that USER opens on the screen for windows.
#include "platform/gdi/display_dc.h"

#include "platform/gdi/dc.h"

namespace {

Surface* gScreen = nullptr;

bool SetVisible(DCObject& dc, HRGN visible)
{
    if (!visible) {
        dc.hasVisible = false;
        dc.visible = Region{};
        return true;
    }
    const RegionObject* region = GdiFind<RegionObject>(visible);
    if (!region)
        return false;
    dc.hasVisible = true;
    dc.visible = region->region;
    return true;
}

} // namespace

Surface* GdiScreenSurface()
{
    return gScreen;
}

void GdiSetScreenSurface(Surface* screen)
{
    gScreen = screen;
}

HDC GdiOpenDisplayDC(POINT origin, HRGN visible)
{
    if (!gScreen || (visible && !GdiFind<RegionObject>(visible)))
        return 0;
    auto dc = std::make_unique<DCObject>();
    dc->type = DCType::Display;
    dc->openedByUser = true;
    dc->surface = gScreen;
    dc->deviceBitsPerPixel = gScreen->bitsPerPixel;
    dc->origin = origin;
    SetVisible(*dc, visible);
    return DCCreate(std::move(dc));
}

BOOL GdiMoveDisplayDC(HDC dc, POINT origin, HRGN visible)
{
    DCObject* object = FindDC(dc);
    if (!object || !object->openedByUser)
        return FALSE;
    if (!SetVisible(*object, visible))
        return FALSE;
    object->origin = origin;
    object->surface = gScreen;
    object->ClipChanged();
    return TRUE;
}

BOOL GdiCloseDisplayDC(HDC dc)
{
    DCObject* object = FindDC(dc);
    if (!object || !object->openedByUser)
        return FALSE;
    GdiRemoveObject(dc);
    return TRUE;
}
