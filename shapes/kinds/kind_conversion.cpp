#include "shapes/kinds/kind_conversion.h"

#include <cstring>

#include "core/app_globals.h"
#include "document/object_attributes.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/groups.h"
#include "shapes/effects/scale_to_bounds.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/path_records.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/composite_paths.h"
#include "shapes/kinds/line_bounds.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"
#include "shapes/kinds/style_records.h"
#include "shapes/kinds/paint_conversion.h"
#include "text/text_edit.h"
#include "core/four_char_code.h"
#include "core/tool_table.h"
#include "document/layer_lists.h"
#include "document/object_disposal.h"
#include "document/object_pen.h"
#include "document/selection.h"
#include "render/metafile_player.h"
#include "text/text_insert.h"
#include "text/text_layout.h"

namespace {

constexpr int32_t kAppGlobalScaleStep = 13;
constexpr int16_t kPointsNotStored = 148;
constexpr int16_t kDashToggle = 0x40;
constexpr int32_t kTextTypeOffset = 22;
constexpr uint8_t kCodePaint = 54;
constexpr uint8_t kCodeComposite = 12;

// The packed record's colours, read by copy.
ColorStruct ColorAt(const ConversionRecord* c, size_t offset)
{
    ColorStruct color;
    std::memcpy(&color, reinterpret_cast<const uint8_t*>(c) + offset, sizeof color);
    return color;
}

Fixed Add(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
Fixed Sub(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Whole degrees made 0 .. 359.
int16_t Degrees360(int32_t degrees)
{
    int32_t d = degrees % 360;
    return static_cast<int16_t>(d < 0 ? d + 360 : d);
}

uint8_t FractionByte(Fixed f)
{
    return static_cast<uint8_t>((((f & 0xFFFF) + 128) / 256) % 256);
}

// The object kind an after code asks for.
uint8_t KindOfCode(uint8_t code)
{
    switch (code) {
    case kCodeSmoothedPolygon:
    case kCodePolygon: return kKindPolygon;
    default: return static_cast<uint8_t>(code + 1);
    }
}

// Codes this program converts an object to when the kind changes.
bool CanChangeTo(uint8_t code)
{
    return code >= kCodeLine && code <= kCodeBezier;
}

// The changed object's old data and auxiliary object go; it takes the kind.
void BecomeKind(int16_t object, uint8_t kind)
{
    ReleaseObjectData(object);
    ReleaseAuxiliaryObject(object, 1);
    ObjectRecord* r = GetObjectRecord(object);
    r->kind = kind;
    r->flags &= static_cast<uint16_t>(~kObjectSmoothed);
}

int16_t ConvertText(int16_t object, const ConversionRecord* before, ConversionRecord* after)
{
    if (GetObjectRecord(object)->kind != kKindText)
        return -1;
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(object));
    uint32_t size = GetObjectRecord(object)->dataSize;
    if (data && size >= kTextTypeOffset + 2) {
        if (after->rawPostScript)
            data[kTextTypeOffset] = 35, data[kTextTypeOffset + 1] = 0;
        else if (before->rawPostScript)
            data[kTextTypeOffset] = 0, data[kTextTypeOffset + 1] = 0;
    }
    LongRect frame = ConversionFrame(after);
    if (after->textFlag && GetObjectRecord(object)->param2 == 0) {
        frame.bottom = Add(frame.top, kFixedOne);
        frame.right = Add(frame.left, kFixedOne);
        SetConversionFrame(after, frame);
    }
    GetObjectRecord(object)->param2 = static_cast<int16_t>(after->textFlag);
    LongRect old = ConversionFrame(before);
    Fixed oldHeight = old.bottom, oldWidth = old.right;  // before frames stay relative
    if (Sub(frame.bottom, frame.top) == oldHeight && Sub(frame.right, frame.left) == oldWidth) {
        Fixed dv = Sub(frame.top, old.top), dh = Sub(frame.left, old.left);
        if (dv || dh)
            OffsetObject(object, dh, dv);
        return 0;
    }
    SetObjectLongRect(&frame, object);
    // The text is laid out again in its new frame; the lines it then takes
    // give its bounds, which the record hands back.
    if (BeginTextEdit(object) == object) {
        Handle record = TEGlobalRecord();
        TECalText(&record);
        EndTextEdit();
    }
    if (!IsObjectIdInUse(object))
        return -1;
    LongRect laidOut;
    GetObjectLongRect(&laidOut, object);
    SetConversionFrame(after, laidOut);
    return 0;
}

int16_t ConvertLine(int16_t object, bool changed, ConversionRecord* after)
{
    if (changed) {
        BecomeKind(object, kKindLine);
        LineData line = {};
        line.arrows = CurrentArrowStyle();
        uint8_t bytes[kLineDashOffset];
        WriteLineData(&line, bytes);
        if (SetObjectData(object, bytes, sizeof bytes) != 1) {
            after->kindCode = kCodeRectangle;
            GetObjectRecord(object)->kind = kKindRectangle;
            return -108;
        }
    }
    LineData line;
    if (!ReadObjectLine(object, &line))
        return -1;
    LongRect frame = ConversionFrame(after);
    LongPt first = {frame.top, frame.left}, second = {frame.bottom, frame.right};
    SetLineDataPoints(&line, &first, &second);
    WriteLineData(&line, static_cast<uint8_t*>(GetObjectDataPtr(object)));
    RecalcLineBounds(object);
    return 0;
}

void ConvertBox(int16_t object, bool changed, const ConversionRecord* before, const ConversionRecord* after)
{
    if (changed || before->mono)
        BecomeKind(object, KindOfCode(after->kindCode));
    LongRect frame = ConversionFrame(after);
    if (after->kindCode == kCodeRoundRect) {
        Fixed w = Sub(frame.right, frame.left), h = Sub(frame.bottom, frame.top);
        Fixed larger = w > h ? w : h;
        Fixed rh = after->radiusH > larger ? larger : after->radiusH;
        Fixed rv = after->radiusV > larger ? larger : after->radiusV;
        GetObjectRecord(object)->param1 = static_cast<int16_t>(FixRound(rh));
        GetObjectRecord(object)->param2 = static_cast<int16_t>(FixRound(rv));
    }
    SetObjectLongRect(&frame, object);
}

int16_t ConvertArc(int16_t object, bool changed, ConversionRecord* after)
{
    if (changed) {
        BecomeKind(object, kKindArc);
        ArcData data;
        ArrowRecord style = CurrentArrowStyle();
        MakeArcData(&style, &data);
        if (SetObjectData(object, &data, sizeof data) != 1) {
            after->kindCode = kCodeRectangle;
            GetObjectRecord(object)->kind = kKindRectangle;
            return -108;
        }
    }
    Fixed start = after->startAngle, second = after->secondAngle;
    if (start == second)
        second = Sub(second, kFixedOne);
    ObjectRecord* r = GetObjectRecord(object);
    r->param1 = Degrees360(FixRound(start));
    r->param2 = Degrees360(FixRound(Sub(second, start)));
    LongRect frame = ConversionFrame(after);
    SetObjectLongRect(&frame, object);
    ArcBoundsHook(object);
    return 0;
}

// The new points (already in after's handle) stored as the object's data.
int16_t StorePoints(int16_t object, ConversionRecord* after, uint8_t kind)
{
    Handle points = after->points;
    BecomeKind(object, kind);
    if (!points || SetObjectDataFromHandle(object, points, GetHandleSize(points)) != 1)
        return kPointsNotStored;
    return 0;
}

int16_t ConvertPolygon(int16_t object, bool changed, const ConversionRecord* before, ConversionRecord* after)
{
    if (!changed) {
        SetPolygonSmooth(object, after->smoothing ? kSmooth : kUnsmooth);
        FitObjectToRecord(before, after);
        return 0;
    }
    // The points come from the object as it is, before it changes kind.
    if (!RecordToPolygonPoints(before, after))
        return kPointsNotStored;
    int16_t result = StorePoints(object, after, kKindPolygon);
    if (result != 0)
        return result;
    RecalcPathBounds(object);
    GetObjectRecord(object)->param2 = before->kindCode == kCodeArc ? 1 : 0;
    SetPolygonSmooth(object, after->smoothing ? kSmooth : kUnsmooth);
    FitObjectToRecord(before, after);
    return 0;
}

int16_t ConvertBezier(int16_t object, bool changed, const ConversionRecord* before, ConversionRecord* after)
{
    if (!changed) {
        SetPolygonSmooth(object, kUnsmooth);
        FitObjectToRecord(before, after);
        return 0;
    }
    if (!RecordToBezierPoints(before, after))
        return kPointsNotStored;
    int16_t result = StorePoints(object, after, kKindBezier);
    if (result != 0)
        return result;
    int16_t step = GetAppGlobalShort(kAppGlobalScaleStep);
    SetAppGlobalShort(kAppGlobalScaleStep, 1);
    RecalcBezierBounds(object);
    SetAppGlobalShort(kAppGlobalScaleStep, step);
    FitObjectToRecord(before, after);
    return 0;
}

int16_t ConvertByCode(int16_t object, bool changed, const ConversionRecord* before, ConversionRecord* after)
{
    // A 1-bit record always asks for a paint object.
    if (after->kindCode == kCodePaint || after->mono)
        return ConvertToPaintObject(before, after);
    switch (after->kindCode) {
    case kCodeText: return ConvertText(object, before, after);
    case kCodeLine: return ConvertLine(object, changed, after);
    case kCodeRectangle:
    case kCodeRoundRect:
    case kCodeOval: ConvertBox(object, changed, before, after); return 0;
    case kCodeArc: return ConvertArc(object, changed, after);
    case kCodeSmoothedPolygon:
    case kCodePolygon: return ConvertPolygon(object, changed, before, after);
    case kCodeBezier: return ConvertBezier(object, changed, before, after);
    case kCodeGroup:
        // A composite path becomes a plain group; any group is refitted.
        if (IsCompositePath(object)) {
            ReleaseCompositePath(object);
            FitObjectToRecord(before, after);
        } else if (!changed) {
            FitObjectToRecord(before, after);
        }
        return 0;
    case kCodeComposite:
        if (object != kSelectionObject && GetChildObject(object, -1) > 0) {
            if (!IsCompositePath(object) && MakeCompositePath(object) != 1)
                return -1;
            FitObjectToRecord(before, after);
        } else if (!changed) {
            FitObjectToRecord(before, after);
        }
        return 0;
    default:
        // Unchanged objects of other kinds are refitted.
        if (!changed)
            FitObjectToRecord(before, after);
        return 0;
    }
}

}  // namespace

int16_t ConvertPictureToGroup(int16_t object)
{
    if (FindTool(FourCharCodeOf("wmft")) < 0 || !IsObjectIdInUse(object))
        return -1;
    int16_t made = ConvertMetafileThroughTool(object);
    if (made <= kSelectionObject || !IsObjectIdInUse(made))
        return -1;
    LongRect frame;
    GetObjectLongRect(&frame, object);
    ScaleObjectToRect(made, &frame, 1);
    if (FindLayerOfObject(made) < 0)
        AppendToCurrentLayer(made);
    if (IsObjectSelected(object))
        DeselectObject(object);
    InvalidateObject(object);
    RemoveObjectFromLayer(object);
    DisposeObject(object);
    AddToSelection(made);
    InvalidateObject(made);
    return 0;
}

void FitObjectToRecord(const ConversionRecord* before, const ConversionRecord* after)
{
    if (!before || !after)
        return;
    int16_t object = static_cast<int16_t>(before->object);
    if (!IsObjectIdInUse(object))
        return;
    LongRect b = ConversionFrame(before), a = ConversionFrame(after);
    Fixed dv = Sub(a.top, b.top), dh = Sub(a.left, b.left);
    if (dv || dh)
        OffsetObject(object, dh, dv);
    // The records' frames keep bottom and right relative to top and left:
    // they are the sizes.
    if (!after->scale || (a.bottom == b.bottom && a.right == b.right))
        return;
    LongRect frame = {a.top, a.left, Add(a.top, a.bottom), Add(a.left, a.right)};
    RECT whole, fraction;
    SplitLongRect(&frame, &whole, &fraction);
    ScaleObjectToRectParts(object, &whole, &fraction, 1);
    if (GetObjectRecord(object)->kind == kKindContainer)
        RecalcGroupBounds(object);
}

int16_t ConvertObjectByRecord(const ConversionRecord* before, ConversionRecord* after)
{
    if (!before || !after)
        return -1;
    int16_t object = static_cast<int16_t>(before->object);
    if (object <= kSelectionObject || !IsObjectIdInUse(object))
        return -1;
    const uint8_t from = before->kindCode, to = after->kindCode;
    const bool changed = from != to;
    // A picture becomes a group through the metafile tool.
    if (to == kCodeGroup && from == kCodePicture)
        return ConvertPictureToGroup(object);
    // Metafiles need a converter this program does not have yet: such a
    // request leaves the object as it is. Only a group becomes a composite
    // path.
    const bool toComposite = to == kCodeComposite && from == kCodeGroup;
    const bool toPaint = to == kCodePaint || after->mono;
    if (to == kCodePicture || (changed && !CanChangeTo(to) && to != kCodeText && !toComposite && !toPaint))
        return -1;
    if ((to == kCodeComposite && !toComposite) || (to == kCodeText && from != kCodeText))
        return -1;

    uint8_t arrows[32];
    bool keptArrows = false, keptDash = false;
    DashRecord dash = {};
    if (changed) {
        keptArrows = HasArrowheads(object) && GetObjectArrows(object, arrows);
        keptDash = IsObjectDashed(object) && GetObjectDash(object, &dash);
        GetObjectRecord(object)->param2 ^= kDashToggle;
    }

    LongRect frame = ConversionFrame(after);
    frame.bottom = Add(frame.bottom, frame.top);
    frame.right = Add(frame.right, frame.left);
    SetConversionFrame(after, frame);

    ObjectRecord* r = GetObjectRecord(object);
    r->penWidth = static_cast<int8_t>(after->penWidth >> 16);
    r->penWidthFrac = FractionByte(after->penWidth);
    r->penHeight = static_cast<int8_t>(after->penHeight >> 16);
    r->penHeightFrac = FractionByte(after->penHeight);
    r->penPattern = after->penIndex;
    r->fillPattern = after->fillIndex;
    r->drawMode = static_cast<uint8_t>(after->drawMode + 7);
    ColorStruct fore = ColorAt(after, offsetof(ConversionRecord, foreColor));
    ColorStruct back = ColorAt(after, offsetof(ConversionRecord, backColor));
    SetObjectForeColor(object, &fore);
    SetObjectBackColor(object, &back);

    int16_t result = ConvertByCode(object, changed, before, after);

    // The list made for the conversion is the after record's own; a handle it
    // shares with the before record stays the before record's.
    if (after->points && after->points != before->points)
        DisposeHandle(after->points);
    after->points = 0;
    ReleaseAuxiliaryObject(object, 0);

    if (changed) {
        if (keptArrows && IsPathObject(object))
            SetObjectArrows(object, arrows);
        if (keptDash && AcceptsDash(object)) {
            GetObjectRecord(object)->param2 ^= kDashToggle;
            SetObjectDash(object, &dash);
        }
    }
    return result;
}
