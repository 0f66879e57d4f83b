// basalt's ordinal table. Each class operation is exported as the class's own
// implementation (not a virtual call), so that a module which keeps its own copy
// of a class table can bind each slot to the export of that operation. The
// resource directory is compiled from basalt.rc.
#include "basalt/basalt.h"
#include "basalt/cstorage_object.h"
#include "basalt/dcluster.h"
#include "basalt/display_caps.h"
#include "basalt/offscreen_pixmap.h"
#include "win/module.h"

namespace {

void CObject_Dispose(CObject* self) { self->CObject::Dispose(); }
int16_t CObject_Copy(CObject* self, void* source) { return self->CObject::Copy(source); }

void DCollection_ICollection(DCollection* self, int16_t size) { self->DCollection::ICollection(size); }
int16_t DCollection_IsEmpty(DCollection* self) { return self->DCollection::IsEmpty(); }
int32_t DCollection_GetNumItems(DCollection* self) { return self->DCollection::GetNumItems(); }

int16_t DCluster_ICluster(DCluster* self, int16_t size, int16_t inHandle) { return self->DCluster::ICluster(size, inHandle); }
void DCluster_Dispose(DCluster* self) { self->DCluster::Dispose(); }
int16_t DCluster_Copy(DCluster* self, void* source) { return self->DCluster::Copy(source); }
void DCluster_ClearCluster(DCluster* self) { self->DCluster::ClearCluster(); }
int16_t DCluster_Add(DCluster* self, signed char* item) { return self->DCluster::Add(item); }
int16_t DCluster_Insert(DCluster* self, signed char* item, int32_t index) { return self->DCluster::Insert(item, index); }
void DCluster_Remove(DCluster* self, int32_t index) { self->DCluster::Remove(index); }
int16_t DCluster_GetObject(DCluster* self, int32_t index, signed char* out) { return self->DCluster::GetObject(index, out); }
int16_t DCluster_SetObject(DCluster* self, int32_t index, signed char* item) { return self->DCluster::SetObject(index, item); }
int32_t DCluster_GetData(DCluster* self) { return self->DCluster::GetData(); }
int32_t DCluster_GetDataSize(DCluster* self) { return self->DCluster::GetDataSize(); }
int16_t DCluster_SetCluster(DCluster* self, int32_t count, int32_t handle, int16_t packed) { return self->DCluster::SetCluster(count, handle, packed); }
uint8_t DCluster_ObjectExists(DCluster* self, int32_t index) { return self->DCluster::ObjectExists(index); }
void DCluster_SetBlockSize(DCluster* self, int16_t n) { self->DCluster::SetBlockSize(n); }
void DCluster_ReverseData(DCluster* self) { self->DCluster::ReverseData(); }
void DCluster_SwapObjects(DCluster* self, int32_t i, int32_t j) { self->DCluster::SwapObjects(i, j); }
void DCluster_MoreSlots(DCluster* self) { self->DCluster::MoreSlots(); }
signed char* DCluster_GetClusterObjPtr(DCluster* self, int32_t index) { return self->DCluster::GetClusterObjPtr(index); }
void DCluster_DoForEach(DCluster* self, ClusterItemProc f) { self->DCluster::DoForEach(f); }
void DCluster_DoForEach1(DCluster* self, ClusterItemProc f, intptr_t a) { self->DCluster::DoForEach1(f, a); }
int32_t DCluster_FindItem(DCluster* self, ClusterTestProc t) { return self->DCluster::FindItem(t); }
int32_t DCluster_FindItem1(DCluster* self, ClusterTestProc t, intptr_t a) { return self->DCluster::FindItem1(t, a); }

typedef CStorageObject Storage;
int16_t CStorageObject_IStorageObject(Storage* self, int32_t size, int16_t inHandle, signed char zeroFill) { return self->Storage::IStorageObject(size, inHandle, zeroFill); }
int16_t CStorageObject_IFromExistingStorage(Storage* self, int32_t handle, int16_t inHandle, signed char zeroFill) { return self->Storage::IFromExistingStorage(handle, inHandle, zeroFill); }
int16_t CStorageObject_IFromMardelObj(Storage* self, int16_t id) { return self->Storage::IFromMardelObj(id); }
void CStorageObject_Dispose(Storage* self) { self->Storage::Dispose(); }
Storage* CStorageObject_StealDataAndDispose(Storage* self, Storage* other) { return self->Storage::StealDataAndDispose(other); }
int16_t CStorageObject_Copy(Storage* self, void* source) { return self->Storage::Copy(source); }
void* CStorageObject_DereferenceStorage(Storage* self) { return self->Storage::DereferenceStorage(); }
int32_t CStorageObject_GetStorageSize(Storage* self) { return self->Storage::GetStorageSize(); }
int16_t CStorageObject_ResizeStorage(Storage* self, int32_t size) { return self->Storage::ResizeStorage(size); }
int32_t CStorageObject_RemoveStorage(Storage* self) { return self->Storage::RemoveStorage(); }
int32_t CStorageObject_SwapStorage(Storage* self, int32_t handle) { return self->Storage::SwapStorage(handle); }
int32_t CStorageObject_GetStorage(Storage* self) { return self->Storage::GetStorage(); }
uint8_t CStorageObject_SetStorageState(Storage* self, unsigned char state) { return self->Storage::SetStorageState(state); }
uint8_t CStorageObject_UnlockStorage(Storage* self) { return self->Storage::UnlockStorage(); }
uint8_t CStorageObject_LockStorage(Storage* self) { return self->Storage::LockStorage(); }

typedef COffscrnPixMap PixMap;
int16_t PixMap_IOffPixMap(PixMap* self, LongRect* b, int16_t d, int16_t w, int16_t h, RGBColor* f, int32_t fl) { return self->PixMap::IOffPixMap(b, d, w, h, f, fl); }
int16_t PixMap_IOffscrnPixMap(PixMap* self, RECT* r, int16_t d, int16_t a, RGBColor* f, int16_t b, signed char c) { return self->PixMap::IOffscrnPixMap(r, d, a, f, b, c); }
int16_t PixMap_IFromMardelObj(PixMap* self, int16_t id) { return self->PixMap::IFromMardelObj(id); }
int16_t PixMap_IPixMapCTable(PixMap* self, int32_t request, signed char resize) { return self->PixMap::IPixMapCTable(request, resize); }
void PixMap_Dispose(PixMap* self) { self->PixMap::Dispose(); }
int16_t PixMap_Copy(PixMap* self, void* source) { return self->PixMap::Copy(source); }
int16_t PixMap_ConvertToMardelObj(PixMap* self) { return self->PixMap::ConvertToMardelObj(); }
void PixMap_GetBound(PixMap* self, LongRect* out) { self->PixMap::GetBound(out); }
void PixMap_SetBound(PixMap* self, LongRect* r) { self->PixMap::SetBound(r); }
int16_t PixMap_StrechBound(PixMap* self, LongRect* r) { return self->PixMap::StrechBound(r); }
int16_t PixMap_ExpandBound(PixMap* self, LongRect* r) { return self->PixMap::ExpandBound(r); }
int16_t PixMap_ResetBounds(PixMap* self, LongRect* r, signed char clear) { return self->PixMap::ResetBounds(r, clear); }
int16_t PixMap_ResetFactoredBounds(PixMap* self, RECT* r, signed char clear) { return self->PixMap::ResetFactoredBounds(r, clear); }
int16_t PixMap_ResizePixMap(PixMap* self, int16_t w, int16_t h, LongRect* r) { return self->PixMap::ResizePixMap(w, h, r); }
int16_t PixMap_SetDepthAndDpi(PixMap* self, int16_t depth, int16_t dpi, signed char resample) { return self->PixMap::SetDepthAndDpi(depth, dpi, resample); }
POINT PixMap_GetPixelCount(PixMap* self) { return self->PixMap::GetPixelCount(); }
int16_t PixMap_SetPixelCount(PixMap* self, POINT size, int16_t unused) { return self->PixMap::SetPixelCount(size, unused); }
int16_t PixMap_GetPixelDepth(PixMap* self) { return self->PixMap::GetPixelDepth(); }
int16_t PixMap_SetPixelDepth(PixMap* self, int16_t depth) { return self->PixMap::SetPixelDepth(depth); }
int16_t PixMap_GetCTableSize(PixMap* self) { return self->PixMap::GetCTableSize(); }
int16_t PixMap_SetCTableSize(PixMap* self, uint16_t count) { return self->PixMap::SetCTableSize(count); }
void PixMap_GetCTableEntries(PixMap* self, void* out, uint16_t first, uint16_t count, signed char asColor) { self->PixMap::GetCTableEntries(out, first, count, asColor); }
void PixMap_SetCTableEntries(PixMap* self, void* in, uint16_t first, uint16_t count, signed char asColor) { self->PixMap::SetCTableEntries(in, first, count, asColor); }
void PixMap_GetFillColor(PixMap* self, RGBColor* out) { self->PixMap::GetFillColor(out); }
void PixMap_SetFillColor(PixMap* self, RGBColor* color) { self->PixMap::SetFillColor(color); }
void PixMap_GetPixelColor(PixMap* self, POINT p, RGBColor* out) { self->PixMap::GetPixelColor(p, out); }
void PixMap_GetSpotPixel(PixMap* self, LongPt spot, RGBColor* out) { self->PixMap::GetSpotPixel(spot, out); }
int32_t PixMap_GetPixelValue(PixMap* self, int32_t x, int32_t y) { return self->PixMap::GetPixelValue(x, y); }
int32_t PixMap_GetNearestColor(PixMap* self, RGBColor* color) { return self->PixMap::GetNearestColor(color); }
int16_t PixMap_ClearImage(PixMap* self) { return self->PixMap::ClearImage(); }
int16_t PixMap_RotatePixMap(PixMap* self, Fixed degrees) { return self->PixMap::RotatePixMap(degrees); }
int16_t PixMap_RotateByDegreeAroundPt(PixMap* self, RECT* scratch, int16_t degrees, LongPt* centre, int16_t unused) { return self->PixMap::RotateByDegreeAroundPt(scratch, degrees, centre, unused); }
int16_t PixMap_RotateFromObj(PixMap* self, int16_t a, int32_t b) { return self->PixMap::RotateFromObj(a, b); }
int16_t PixMap_Invert(PixMap* self) { return self->PixMap::Invert(); }
int16_t PixMap_FlipPixMap(PixMap* self, int16_t direction) { return self->PixMap::FlipPixMap(direction); }
void PixMap_FillWithPixel(PixMap* self, RGBColor* color) { self->PixMap::FillWithPixel(color); }
void PixMap_FillWithPattern(PixMap* self, unsigned char* pattern, int16_t unused) { self->PixMap::FillWithPattern(pattern, unused); }
int16_t PixMap_MinPixRectangle(PixMap* self, RECT* out) { return self->PixMap::MinPixRectangle(out); }
int32_t PixMap_CalcImageSize(PixMap* self) { return self->PixMap::CalcImageSize(); }
RECT* PixMap_SetFRect(PixMap* self, RECT* r) { return self->PixMap::SetFRect(r); }
void PixMap_OffsetFactoredBounds(PixMap* self, int16_t dh, int16_t dv) { self->PixMap::OffsetFactoredBounds(dh, dv); }
RECT* PixMap_GetFactoredBounds(PixMap* self, RECT* out) { return self->PixMap::GetFactoredBounds(out); }
void PixMap_OutlineMap(PixMap* self) { self->PixMap::OutlineMap(); }
int16_t PixMap_ColorInPixMap(PixMap* self, RGBColor* color) { return self->PixMap::ColorInPixMap(color); }
int16_t PixMap_AddColorToPix(PixMap* self, RGBColor* color, int16_t deepen) { return self->PixMap::AddColorToPix(color, deepen); }
int16_t PixMap_CopyMaskExtra(PixMap* self, PixMap* source, PixMap* mask, RECT* r, int16_t mode) { return self->PixMap::CopyMaskExtra(source, mask, r, mode); }
int16_t PixMap_SetDpi(PixMap* self, int16_t dpi, int16_t resample) { return self->PixMap::SetDpi(dpi, resample); }
int16_t PixMap_GetDpi(PixMap* self) { return self->PixMap::GetDpi(); }
PixMap* PixMap_CreatePartialPix(PixMap* self, LongRect* r) { return self->PixMap::CreatePartialPix(r); }
int32_t PixMap_CopyTo(PixMap* self, PixMap* target, LongRect* from, LongRect* to, int16_t mode) { return self->PixMap::CopyTo(target, from, to, mode); }
int16_t PixMap_MakeOffDC(PixMap* self) { return self->PixMap::MakeOffDC(); }
int16_t PixMap_DeleteOffDC(PixMap* self) { return self->PixMap::DeleteOffDC(); }
int16_t PixMap_BeginBitModify(PixMap* self) { return self->PixMap::BeginBitModify(); }
int16_t PixMap_EndBitModify(PixMap* self) { return self->PixMap::EndBitModify(); }
int16_t PixMap_BeginOffscreen(PixMap* self) { return self->PixMap::BeginOffscreen(); }
int16_t PixMap_EndOffscreen(PixMap* self) { return self->PixMap::EndOffscreen(); }
int16_t PixMap_PointFromPortSpace(PixMap* self, Point* pt) { return self->PixMap::PointFromPortSpace(pt); }
int16_t PixMap_PointToPortSpace(PixMap* self, Point* pt) { return self->PixMap::PointToPortSpace(pt); }
int16_t PixMap_RectFromMardelSpace(PixMap* self, RECT* out, LongRect* r) { return self->PixMap::RectFromMardelSpace(out, r); }
int16_t PixMap_RectToMardelSpace(PixMap* self, RECT* r, LongRect* out) { return self->PixMap::RectToMardelSpace(r, out); }
int32_t PixMap_GetCopyMode(PixMap* self) { return self->PixMap::GetCopyMode(); }
int32_t PixMap_SetCopyMode(PixMap* self, int32_t mode) { return self->PixMap::SetCopyMode(mode); }
void PixMap_Draw(PixMap* self, LongRect* r, int16_t unused) { self->PixMap::Draw(r, unused); }
void PixMap_DrawAll(PixMap* self, int16_t unused) { self->PixMap::DrawAll(unused); }
void PixMap_ReleasePort(PixMap* self) { self->PixMap::ReleasePort(); }
int16_t PixMap_CreatePort(PixMap* self) { return self->PixMap::CreatePort(); }
void PixMap_InitNewPort(PixMap* self, GrafPort* port) { self->PixMap::InitNewPort(port); }
int32_t PixMap_PreparePort(PixMap* self) { return self->PixMap::PreparePort(); }
void PixMap_DrawPartial(PixMap* self, RECT* pixels, int32_t mode) { self->PixMap::DrawPartial(pixels, mode); }
void PixMap_DumpToScreen(PixMap* self, LongRect* r) { self->PixMap::DumpToScreen(r); }
int16_t PixMap_GetBitsFromScreen(PixMap* self, HDC dc, RECT* r) { return self->PixMap::GetBitsFromScreen(dc, r); }
int16_t PixMap_ConvertDevToDib(PixMap* self) { return self->PixMap::ConvertDevToDib(); }
void PixMap_DrawDev(PixMap* self, RECT* pixels, int32_t mode) { self->PixMap::DrawDev(pixels, mode); }

} // namespace

WINPLAT_EXPORTS("BASALT",
    WINPLAT_EXPORT(50, WEP),
    WINPLAT_EXPORT(51, InitBasalt),
    WINPLAT_EXPORT(52, GetColorEntryCount),
    WINPLAT_EXPORT(53, GetDisplayDepth),
    WINPLAT_EXPORT(54, GetDisplayCaps),
    WINPLAT_EXPORT(55, EraseForSrcOrMode),
    WINPLAT_EXPORT(100, CObject_Dispose),
    WINPLAT_EXPORT(101, CObject_Copy),
    WINPLAT_EXPORT(110, DCollection_ICollection),
    WINPLAT_EXPORT(111, DCollection_IsEmpty),
    WINPLAT_EXPORT(112, DCollection_GetNumItems),
    WINPLAT_EXPORT(120, DCluster_ICluster),
    WINPLAT_EXPORT(121, DCluster_Dispose),
    WINPLAT_EXPORT(122, DCluster_Copy),
    WINPLAT_EXPORT(123, DCluster_ClearCluster),
    WINPLAT_EXPORT(124, DCluster_Add),
    WINPLAT_EXPORT(125, DCluster_Insert),
    WINPLAT_EXPORT(126, DCluster_Remove),
    WINPLAT_EXPORT(127, DCluster_GetObject),
    WINPLAT_EXPORT(128, DCluster_SetObject),
    WINPLAT_EXPORT(129, DCluster_GetData),
    WINPLAT_EXPORT(130, DCluster_GetDataSize),
    WINPLAT_EXPORT(131, DCluster_SetCluster),
    WINPLAT_EXPORT(132, DCluster_ObjectExists),
    WINPLAT_EXPORT(133, DCluster_SetBlockSize),
    WINPLAT_EXPORT(134, DCluster_ReverseData),
    WINPLAT_EXPORT(135, DCluster_SwapObjects),
    WINPLAT_EXPORT(136, DCluster_MoreSlots),
    WINPLAT_EXPORT(137, DCluster_GetClusterObjPtr),
    WINPLAT_EXPORT(138, DCluster_DoForEach),
    WINPLAT_EXPORT(139, DCluster_DoForEach1),
    WINPLAT_EXPORT(140, DCluster_FindItem),
    WINPLAT_EXPORT(141, DCluster_FindItem1),
    WINPLAT_EXPORT(150, CStorageObject_IStorageObject),
    WINPLAT_EXPORT(151, CStorageObject_IFromExistingStorage),
    WINPLAT_EXPORT(152, CStorageObject_IFromMardelObj),
    WINPLAT_EXPORT(153, CStorageObject_Dispose),
    WINPLAT_EXPORT(154, CStorageObject_StealDataAndDispose),
    WINPLAT_EXPORT(155, CStorageObject_Copy),
    WINPLAT_EXPORT(156, CStorageObject_DereferenceStorage),
    WINPLAT_EXPORT(157, CStorageObject_GetStorageSize),
    WINPLAT_EXPORT(158, CStorageObject_ResizeStorage),
    WINPLAT_EXPORT(159, CStorageObject_RemoveStorage),
    WINPLAT_EXPORT(160, CStorageObject_SwapStorage),
    WINPLAT_EXPORT(161, CStorageObject_GetStorage),
    WINPLAT_EXPORT(162, CStorageObject_SetStorageState),
    WINPLAT_EXPORT(163, CStorageObject_UnlockStorage),
    WINPLAT_EXPORT(164, CStorageObject_LockStorage),
    WINPLAT_EXPORT(180, PixMap_IOffPixMap),
    WINPLAT_EXPORT(181, PixMap_IOffscrnPixMap),
    WINPLAT_EXPORT(182, PixMap_IFromMardelObj),
    WINPLAT_EXPORT(183, PixMap_IPixMapCTable),
    WINPLAT_EXPORT(184, PixMap_Dispose),
    WINPLAT_EXPORT(185, PixMap_Copy),
    WINPLAT_EXPORT(186, PixMap_BeginOffscreen),
    WINPLAT_EXPORT(187, PixMap_EndOffscreen),
    WINPLAT_EXPORT(188, PixMap_BeginBitModify),
    WINPLAT_EXPORT(189, PixMap_EndBitModify),
    WINPLAT_EXPORT(190, PixMap_MakeOffDC),
    WINPLAT_EXPORT(191, PixMap_DeleteOffDC),
    WINPLAT_EXPORT(192, PixMap_Draw),
    WINPLAT_EXPORT(193, PixMap_DrawAll),
    WINPLAT_EXPORT(194, PixMap_DrawPartial),
    WINPLAT_EXPORT(195, PixMap_ConvertToMardelObj),
    WINPLAT_EXPORT(196, PixMap_GetBound),
    WINPLAT_EXPORT(197, PixMap_SetBound),
    WINPLAT_EXPORT(198, PixMap_StrechBound),
    WINPLAT_EXPORT(199, PixMap_ExpandBound),
    WINPLAT_EXPORT(200, PixMap_ResetBounds),
    WINPLAT_EXPORT(201, PixMap_ResetFactoredBounds),
    WINPLAT_EXPORT(202, PixMap_ResizePixMap),
    WINPLAT_EXPORT(203, PixMap_SetDepthAndDpi),
    WINPLAT_EXPORT(204, PixMap_GetPixelCount),
    WINPLAT_EXPORT(205, PixMap_SetPixelCount),
    WINPLAT_EXPORT(206, PixMap_GetPixelDepth),
    WINPLAT_EXPORT(207, PixMap_SetPixelDepth),
    WINPLAT_EXPORT(208, PixMap_GetCTableSize),
    WINPLAT_EXPORT(209, PixMap_SetCTableSize),
    WINPLAT_EXPORT(210, PixMap_GetCTableEntries),
    WINPLAT_EXPORT(211, PixMap_SetCTableEntries),
    WINPLAT_EXPORT(212, PixMap_GetCopyMode),
    WINPLAT_EXPORT(213, PixMap_SetCopyMode),
    WINPLAT_EXPORT(214, PixMap_GetFillColor),
    WINPLAT_EXPORT(215, PixMap_SetFillColor),
    WINPLAT_EXPORT(216, PixMap_GetPixelColor),
    WINPLAT_EXPORT(217, PixMap_GetSpotPixel),
    WINPLAT_EXPORT(218, PixMap_GetPixelValue),
    WINPLAT_EXPORT(219, PixMap_GetNearestColor),
    WINPLAT_EXPORT(220, PixMap_ClearImage),
    WINPLAT_EXPORT(221, PixMap_RotatePixMap),
    WINPLAT_EXPORT(222, PixMap_RotateByDegreeAroundPt),
    WINPLAT_EXPORT(223, PixMap_RotateFromObj),
    WINPLAT_EXPORT(224, PixMap_Invert),
    WINPLAT_EXPORT(225, PixMap_FlipPixMap),
    WINPLAT_EXPORT(226, PixMap_FillWithPixel),
    WINPLAT_EXPORT(227, PixMap_FillWithPattern),
    WINPLAT_EXPORT(228, PixMap_MinPixRectangle),
    WINPLAT_EXPORT(229, PixMap_CalcImageSize),
    WINPLAT_EXPORT(230, PixMap_SetFRect),
    WINPLAT_EXPORT(231, PixMap_OffsetFactoredBounds),
    WINPLAT_EXPORT(232, PixMap_GetFactoredBounds),
    WINPLAT_EXPORT(233, PixMap_RectToMardelSpace),
    WINPLAT_EXPORT(234, PixMap_RectFromMardelSpace),
    WINPLAT_EXPORT(235, PixMap_PointToPortSpace),
    WINPLAT_EXPORT(236, PixMap_PointFromPortSpace),
    WINPLAT_EXPORT(237, PixMap_PreparePort),
    WINPLAT_EXPORT(238, PixMap_InitNewPort),
    WINPLAT_EXPORT(239, PixMap_CreatePort),
    WINPLAT_EXPORT(240, PixMap_ReleasePort),
    WINPLAT_EXPORT(241, PixMap_OutlineMap),
    WINPLAT_EXPORT(242, PixMap_ColorInPixMap),
    WINPLAT_EXPORT(243, PixMap_AddColorToPix),
    WINPLAT_EXPORT(244, PixMap_CopyMaskExtra),
    WINPLAT_EXPORT(245, PixMap_SetDpi),
    WINPLAT_EXPORT(246, PixMap_GetDpi),
    WINPLAT_EXPORT(247, PixMap_CreatePartialPix),
    WINPLAT_EXPORT(248, PixMap_CopyTo),
    WINPLAT_EXPORT(249, PixMap_DumpToScreen),
    WINPLAT_EXPORT(250, PixMap_GetBitsFromScreen),
    WINPLAT_EXPORT(251, PixMap_ConvertDevToDib),
    WINPLAT_EXPORT(252, PixMap_DrawDev));
