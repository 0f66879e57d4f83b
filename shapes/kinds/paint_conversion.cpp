#include "shapes/kinds/paint_conversion.h"

#include "basalt/offscreen_pixmap.h"
#include "core/alerts.h"
#include "core/basalt_services.h"
#include "document/layer_lists.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "render/document_draw.h"
#include "render/draw_port.h"
#include "render/port_procs.h"

namespace {

constexpr uint8_t kCodePaintObject = 54;
constexpr uint8_t kCodePlainGroup = 11;
constexpr int16_t kCannotConvertString = 3555;
constexpr uint8_t kDrawModeCopy = 8;
constexpr int32_t kPointsPerInch = 72;

bool IsPaintDepth(int depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 24;
}

// The depth the after record asks for: 1 bit for a 1-bit record of another
// code and for any depth a paint object cannot have.
int16_t AskedDepth(const ConversionRecord* after)
{
    int depth = after->paintDepth;
    if ((after->kindCode != kCodePaintObject && after->mono) || !IsPaintDepth(depth))
        return 1;
    return static_cast<int16_t>(depth);
}

int16_t AskedDpi(const ConversionRecord* record)
{
    return record->resolution > 0 ? static_cast<int16_t>(record->resolution) : 72;
}

Fixed HalfPen(int8_t whole, uint8_t fraction)
{
    int32_t pen = static_cast<int32_t>(whole) * 65536 + static_cast<int32_t>(fraction) * 256;
    return static_cast<Fixed>(pen / 2);
}

Fixed WholePoints(Fixed value)
{
    return static_cast<Fixed>(static_cast<int32_t>(FixRound(value)) * 65536);
}

int16_t PixelsAcross(Fixed extent, int16_t dpi)
{
    double pixels = static_cast<double>(extent) / 65536.0 / kPointsPerInch * dpi;
    int32_t rounded = static_cast<int32_t>(pixels + 0.5);
    return static_cast<int16_t>(rounded < 1 ? 1 : (rounded > 0x7FFF ? 0x7FFF : rounded));
}

RGBQUAD Quad(const uint16_t rgb[3])
{
    return RGBQUAD{static_cast<BYTE>(rgb[2] >> 8), static_cast<BYTE>(rgb[1] >> 8), static_cast<BYTE>(rgb[0] >> 8), 0};
}

// The object's bounds with half its pen on every side, on whole points.
LongRect PaintedBounds(int16_t object)
{
    LongRect b;
    GetObjectLongRect(&b, object);
    const ObjectRecord* r = GetObjectRecord(object);
    Fixed h = HalfPen(r->penWidth, r->penWidthFrac), v = HalfPen(r->penHeight, r->penHeightFrac);
    return LongRect{WholePoints(b.top - v), WholePoints(b.left - h), WholePoints(b.bottom + v), WholePoints(b.right + h)};
}

// A new paint object holding the object as it draws; its id, or -1.
int16_t PaintCopyOf(int16_t object, int16_t depth, const ConversionRecord* after)
{
    COffscrnPixMap* map = NewOffscrnPixMap();
    if (map == nullptr)
        return -1;
    LongRect area = PaintedBounds(object);
    int16_t dpi = AskedDpi(after);
    int16_t width = PixelsAcross(area.right - area.left, dpi);
    int16_t height = PixelsAcross(area.bottom - area.top, dpi);
    if (map->IOffPixMap(&area, depth, width, height, nullptr, ColorTableRequest(depth == 1 ? 1 : 3, 0)) != 0) {
        map->Dispose();
        return -1;
    }
    if (depth == 1) {
        static const uint16_t kBlack[3] = {0, 0, 0};
        static const uint16_t kWhite[3] = {0xFFFF, 0xFFFF, 0xFFFF};
        bool plain = after->kindCode == kCodePlainGroup;
        map->foreQuad = Quad(plain ? kBlack : after->foreRGB);
        map->backQuad = Quad(plain ? kWhite : after->backRGB);
    }
    map->SetCopyMode(kDrawModeCopy);
    PortPushState();
    LongPt origin = {0, 0};
    LivePortProcs()->setOrigin(&origin);
    LivePortProcs()->setScale(0x10000, 0x10000);
    if (map->BeginOffscreen() == 0) {
        ObjectRecord* r = GetObjectRecord(object);
        uint8_t mode = r->drawMode;
        r->drawMode = kDrawModeCopy;
        DrawObject(object);
        GetObjectRecord(object)->drawMode = mode;
        map->EndOffscreen();
    }
    PortPopState();
    int16_t id = -1;
    if (map->BeginBitModify() == 0) {
        id = map->ConvertToMardelObj();
        map->EndBitModify();
    }
    map->Dispose();
    return id > 1 ? id : -1;
}

// The paint object takes the object's slot; the object's attached text and
// rotation stay with the slot, the old content goes.
void TakeTheSlot(int16_t object, int16_t paint)
{
    ObjectRecord* r = GetObjectRecord(object);
    int16_t text = r->linked > 1 && IsObjectIdInUse(r->linked) && GetObjectRecord(r->linked)->kind == kKindText
                       ? r->linked
                       : 0;
    int16_t rotation = r->rotation;
    if (text != 0)
        r->linked = 0;
    SwapObjectRecords(object, paint);
    r = GetObjectRecord(object);
    r->linked = text;
    r->rotation = rotation;
    RemoveObjectFromLayer(paint);
    DisposeObject(paint);
}

bool SizeChanged(const ConversionRecord* before, const LongRect& after)
{
    LongRect b = ConversionFrame(before);  // relative: the size
    return b.bottom != after.bottom - after.top || b.right != after.right - after.left;
}

} // namespace

int16_t AdjustPaintObjectToRecord(int16_t object, const ConversionRecord* before, const ConversionRecord* after)
{
    if (!IsObjectIdInUse(object) || GetObjectRecord(object)->kind != kKindPaint)
        return -1;
    LongRect frame = ConversionFrame(after);
    LongRect now;
    GetObjectLongRect(&now, object);
    if (frame.top != now.top || frame.left != now.left)
        OffsetObject(object, frame.left - now.left, frame.top - now.top);
    COffscrnPixMap* map = NewOffscrnPixMap();
    if (map == nullptr)
        return -1;
    if (map->IFromMardelObj(object) != 0) {
        map->Dispose();
        return -1;
    }
    int16_t result = 0;
    int16_t depth = AskedDepth(after);
    if (depth != map->GetPixelDepth() && map->SetDepthAndDpi(depth, map->GetDpi(), 0) != 0)
        result = -1;
    bool dpiChanged = AskedDpi(after) != AskedDpi(before);
    if (result == 0 && (SizeChanged(before, frame) || dpiChanged)) {
        int16_t status = 0;
        if (after->resample != 0) {
            if (dpiChanged)
                status = map->SetDepthAndDpi(depth, AskedDpi(after), 1);
        } else if (!dpiChanged) {
            status = map->StrechBound(&frame);
        } else {
            status = map->SetDepthAndDpi(depth, AskedDpi(after), 0);
        }
        result = status == 0 ? 0 : -1;
    }
    LongRect bounds;
    map->GetBound(&bounds);
    map->Dispose();
    SetObjectLongRect(&bounds, object);
    if (depth == 1) {
        ObjectRecord* r = GetObjectRecord(object);
        for (int i = 0; i < 3; ++i) {
            r->foreColor[i] = after->foreRGB[i];
            r->backColor[i] = after->backRGB[i];
        }
    }
    return result;
}

int16_t ConvertToPaintObject(const ConversionRecord* before, ConversionRecord* after)
{
    int16_t object = static_cast<int16_t>(before->object);
    if (!IsObjectIdInUse(object))
        return -1;
    if (before->kindCode == kCodePaintObject || before->mono)
        return AdjustPaintObjectToRecord(object, before, after);
    int16_t depth = AskedDepth(after);
    int16_t paint = PaintCopyOf(object, depth, after);
    if (paint < 0) {
        ShowMessageString(kCannotConvertString, 0);
        return -1;
    }
    // The new object is fitted as the object would have been: moved and
    // sized by the change the record asks for.
    ConversionRecord made;
    if (FillConversionRecord(&made, paint) != 0) {
        DisposeObject(paint);
        ShowMessageString(kCannotConvertString, 0);
        return -1;
    }
    LongRect old = ConversionFrame(before);
    LongRect asked = ConversionFrame(after);
    LongRect own = ConversionFrame(&made);
    Fixed dv = asked.top - old.top, dh = asked.left - old.left;
    LongRect target = {own.top + dv, own.left + dh, own.top + dv + own.bottom + (asked.bottom - asked.top - old.bottom),
                       own.left + dh + own.right + (asked.right - asked.left - old.right)};
    ConversionRecord fitted = made;
    SetConversionFrame(&fitted, target);
    fitted.paintDepth = static_cast<uint16_t>(depth);
    fitted.resolution = made.resolution;
    fitted.mono = depth == 1 ? 1 : 0;
    fitted.kindCode = kCodePaintObject;
    for (int i = 0; i < 3; ++i) {
        fitted.foreRGB[i] = after->foreRGB[i];
        fitted.backRGB[i] = after->backRGB[i];
    }
    int16_t result = AdjustPaintObjectToRecord(paint, &made, &fitted);
    if (made.points)
        DisposeHandle(static_cast<Handle>(made.points));
    TakeTheSlot(object, paint);
    if (result != 0)
        ShowMessageString(kCannotConvertString, 0);
    return result;
}
