#include "text/attribute_changes.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/services.h"
#include "core/tool_messages.h"
#include "document/groups.h"
#include "document/object_attributes.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_helpers.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "document/undo_record.h"
#include "paint/paint_object_kind.h"
#include "render/document_draw.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/composite_paths.h"
#include "shapes/kinds/line_bounds.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"
#include "shapes/kinds/style_registry.h"
#include "shell/palettes/color_model.h"
#include "text/text_attributes.h"
#include "text/text_styles.h"
#include "win/system.h"

namespace {

// Program variables holding the current values.
constexpr int32_t kVarDrawMode = 3;
constexpr int32_t kVarPenPattern = 4;
constexpr int32_t kVarDrawingDeadline = 31;
constexpr int32_t kVarPenHeight = 36;
constexpr int32_t kVarPenWidth = 37;
constexpr int32_t kVarWireFrame = 51;
constexpr int32_t kVarArrowEnds = 106;
constexpr int32_t kVarDash = 96;
constexpr int32_t kVarPenWidthFraction = 121;
constexpr int32_t kVarPenHeightFraction = 122;
constexpr int32_t kVarFill = 153;
constexpr int32_t kVarColor = 155;
constexpr int32_t kVarColorPair = 160;

constexpr int16_t kUndoAttribute = 12;
constexpr uint8_t kPatternCopyMode = 8;
constexpr uint8_t kPatternOrMode = 9;

// Tool messages about attributes of tool objects.
constexpr int32_t kMsgArrowheads = 72;
constexpr int32_t kMsgLineEnds = 73;
constexpr int32_t kMsgAskColorTarget = 109;
constexpr int32_t kMsgForeColor = 113;
constexpr int32_t kMsgColorPair = 114;
constexpr int32_t kMsgAttributeChanged = 132;

#pragma pack(push, 1)
struct ArrowMessage { // messages 72 and 73
    int16_t object;
    ArrowRecord arrows;
    int16_t ends;
};
struct ColorMessage { // message 113
    int16_t object;
    int16_t what;     // 300
    RGBColor color;
};
struct ColorPairMessage { // message 114
    int16_t object;
    int16_t what;     // 301
    RGBColor color;
    int16_t mode;     // 8, the colour
    int16_t foreIndex;
};
#pragma pack(pop)

// The arrowheads as GetObjectArrows hands them out.
struct ObjectArrows {
    ArrowRecord arrows;
    uint16_t ends;
};
static_assert(sizeof(ObjectArrows) == 32, "the 32-byte arrow form");

// Where a target stands while one attribute is applied to it.
struct Target {
    int16_t id;
    int16_t owner;      // the object whose attached text the target is, 0 none
    int16_t container;  // the object whose children are walked
    int16_t index;      // the target's place among them
    bool composite;     // the container is a composite path
};

RGBColor CurrentColor()
{
    RGBColor color;
    std::memcpy(&color, AppGlobalAddress(kVarColor), sizeof color);
    return color;
}

void SendAttributeChanged(int16_t object, int16_t code)
{
    uint32_t packed = static_cast<uint16_t>(object) | static_cast<uint32_t>(static_cast<uint16_t>(code)) << 16;
    SendToolMessage(ToolIndexOfObject(object), nullptr, kMsgAttributeChanged, static_cast<intptr_t>(packed));
}

void CopyPen(int16_t to)
{
    ObjectRecord* r = GetObjectRecord(to);
    r->penWidth = static_cast<int8_t>(GetAppGlobalShort(kVarPenWidth));
    r->penHeight = static_cast<int8_t>(GetAppGlobalShort(kVarPenHeight));
    r->penWidthFrac = static_cast<uint8_t>(GetAppGlobalShort(kVarPenHeightFraction));
    r->penHeightFrac = static_cast<uint8_t>(GetAppGlobalShort(kVarPenWidthFraction));
}

// Codes 1 to 4 write one record field; an owner whose attached text is the
// target takes it as well.
void ApplySimpleField(int16_t code, const Target& t)
{
    int16_t ids[2] = {t.id, t.owner};
    for (int16_t id : ids) {
        if (id < 2)
            continue;
        ObjectRecord* r = GetObjectRecord(id);
        switch (code) {
        case kAttributeFill:
            if (IsMonoPaintObject(id) == 0)
                r->fillPattern = static_cast<uint8_t>(GetAppGlobalShort(kVarFill));
            break;
        case kAttributePenSize:
            if (IsObjectInPointEdit(id) != 0)
                break;
            CopyPen(id);
            if (IsObjectDashed(id) != 0) {
                // The dash is given again, so that it follows the new pen.
                DashRecord dash;
                if (GetObjectDash(id, &dash) != 0)
                    SetObjectDash(id, &dash);
            }
            break;
        case kAttributePenPattern:
            r->penPattern = static_cast<uint8_t>(GetAppGlobalShort(kVarPenPattern));
            break;
        case kAttributeDrawMode:
            r->drawMode = static_cast<uint8_t>(GetAppGlobalShort(kVarDrawMode));
            break;
        default:
            break;
        }
    }
}

void ApplyLineEnds(const Target& t)
{
    int16_t ends = GetAppGlobalShort(kVarArrowEnds);
    ObjectRecord* r = GetObjectRecord(t.id);
    switch (r->kind) {
    case kKindLine:
        r->param2 = static_cast<int16_t>((r->param2 & ~0x000F) | (ends & 0x000F));
        RecalcLineBounds(t.id);
        return;
    case kKindArc: {
        if (GetObjectDataSize(t.id) < sizeof(ArcData))
            return;
        auto* arc = static_cast<ArcData*>(GetObjectDataPtr(t.id));
        if (!arc)
            return;
        arc->zero = static_cast<uint16_t>(ends);
        ArcBoundsHook(t.id);
        return;
    }
    case kKindPolygon:
    case kKindBezier:
    case kKindPolygonVariant: {
        ObjectArrows arrows;
        if (GetObjectArrows(t.id, &arrows) == 0)
            arrows.arrows = CurrentArrowStyle();
        arrows.ends = static_cast<uint16_t>(ends);
        SetObjectArrows(t.id, &arrows);
        return;
    }
    case kKindExternal: {
        ArrowMessage m{t.id, CurrentArrowStyle(), ends};
        SendToolMessage(ToolIndexOfObject(t.id), nullptr, kMsgLineEnds, reinterpret_cast<intptr_t>(&m));
        return;
    }
    default:
        return;
    }
}

// The current arrowhead entry keeping the label font, face and size of the
// object's own arrows.
ArrowRecord EntryWithLabel(const ArrowRecord& own)
{
    ArrowRecord entry = CurrentArrowStyle();
    entry.labelFont = own.labelFont;
    entry.labelFace = own.labelFace;
    entry.labelSize = own.labelSize;
    return entry;
}

// The ends an object without any takes with new arrowheads.
uint16_t ComputedArrowEnds()
{
    int16_t current = GetAppGlobalShort(kVarArrowEnds);
    if (current < 0)
        return 0;
    uint16_t ends = static_cast<uint16_t>(current & 7);
    return ends != 0 ? ends : 1;
}

void ApplyArrowheads(const Target& t)
{
    ObjectRecord* r = GetObjectRecord(t.id);
    switch (r->kind) {
    case kKindLine: {
        if (GetObjectDataSize(t.id) < sizeof(LineData))
            return;
        auto* line = static_cast<LineData*>(GetObjectDataPtr(t.id));
        if (!line)
            return;
        if ((r->param2 & 7) == 0)
            r->param2 = static_cast<int16_t>(r->param2 | ComputedArrowEnds());
        line->arrows = EntryWithLabel(line->arrows);
        RecalcLineBounds(t.id);
        return;
    }
    case kKindArc: {
        if (GetObjectDataSize(t.id) < sizeof(ArcData))
            return;
        auto* arc = static_cast<ArcData*>(GetObjectDataPtr(t.id));
        if (!arc)
            return;
        if (arc->zero == 0)
            arc->zero = ComputedArrowEnds();
        arc->arrows = EntryWithLabel(arc->arrows);
        ArcBoundsHook(t.id);
        return;
    }
    case kKindPolygon:
    case kKindBezier:
    case kKindPolygonVariant: {
        ObjectArrows arrows;
        if (GetObjectArrows(t.id, &arrows) == 0) {
            arrows.arrows = CurrentArrowStyle();
            arrows.ends = 0;
        }
        arrows.arrows = EntryWithLabel(arrows.arrows);
        if (arrows.ends == 0)
            arrows.ends = ComputedArrowEnds();
        SetObjectArrows(t.id, &arrows);
        RecalcPathBounds(t.id);
        return;
    }
    case kKindExternal: {
        ArrowMessage m{t.id, CurrentArrowStyle(), GetAppGlobalShort(kVarArrowEnds)};
        SendToolMessage(ToolIndexOfObject(t.id), nullptr, kMsgArrowheads, reinterpret_cast<intptr_t>(&m));
        return;
    }
    default:
        return;
    }
}

void ApplyDash(const Target& t)
{
    ObjectRecord* r = GetObjectRecord(t.id);
    if (r->kind == kKindLine) {
        if (GetAppGlobalShort(kVarDash) != 0) {
            SetLineDashFromCurrent(t.id);
        } else {
            r = GetObjectRecord(t.id);
            r->param2 = static_cast<int16_t>(r->param2 & 7);
        }
        RecalcLineBounds(t.id);
        return;
    }
    if (AcceptsDash(t.id) != 0)
        SetObjectDashByIndex(t.id, GetAppGlobalShort(kVarDash));
}

// Asks a tool object which object takes a colour (message 109 with the id in
// a word, then `message` when the tool answers nonzero); the id the tool left.
int16_t AskToolColorTarget(int16_t object, void* color, int32_t message, void* record)
{
    int16_t word = object;
    int16_t tool = ToolIndexOfObject(object);
    if (SendToolMessage(tool, color, kMsgAskColorTarget, reinterpret_cast<intptr_t>(&word)) == 0)
        return object;
    SendToolMessage(tool, nullptr, message, reinterpret_cast<intptr_t>(record));
    return IsObjectIdInUse(word) ? word : object;
}

// A tool object that owns the recoloured text hears of it.
void TellOwningTool(const Target& t, int16_t code)
{
    if (t.owner != 0 && GetObjectKind(t.owner) == kKindExternal)
        SendAttributeChanged(t.owner, code);
    else if (t.owner == 0 && GetObjectKind(t.id) != kKindText && GetObjectKind(t.id) == kKindExternal)
        SendAttributeChanged(t.id, code);
}

void ApplyForeColor(Target& t)
{
    RGBColor color = CurrentColor();
    ObjectRecord* r = GetObjectRecord(t.id);
    bool textThroughOwner = r->kind == kKindText && t.owner != 0;
    if (!textThroughOwner) {
        std::memcpy(r->foreColor, &color, sizeof color);
        r->colorPair = 0;
    }
    if (r->kind == kKindExternal) {
        ColorMessage m{t.id, 300, color};
        t.id = AskToolColorTarget(t.id, &color, kMsgForeColor, &m);
    }
    if (int16_t text = TextShownBy(t.id)) {
        SetTextObjectColor(text, &color);
        TellOwningTool(t, kAttributeForeColor);
    }
}

void ApplyBackColor(const Target& t)
{
    ObjectRecord* r = GetObjectRecord(t.id);
    if (r->kind == kKindText && t.owner != 0)
        return;
    RGBColor color = CurrentColor();
    std::memcpy(r->backColor, &color, sizeof color);
    r->colorPair = 0;
}

// The named colours of the current colour pair; each flag says whether that
// side exists.
struct PairColors {
    ColorPair pair{};
    ColorStruct fore{};
    ColorStruct back{};
    bool hasFore = false;
    bool hasBack = false;
};

PairColors CurrentPairColors()
{
    PairColors c;
    if (GetColorPairEntry(GetAppGlobalShort(kVarColorPair), &c.pair) == 0)
        return c;
    c.hasFore = c.pair.fore != 0 && GetNamedColorEntry(c.pair.fore, reinterpret_cast<uint8_t*>(&c.fore)) != 0;
    c.hasBack = c.pair.back != 0 && GetNamedColorEntry(c.pair.back, reinterpret_cast<uint8_t*>(&c.back)) != 0;
    return c;
}

void ApplyColorPair(Target& t)
{
    PairColors c = CurrentPairColors();
    ObjectRecord* r = GetObjectRecord(t.id);
    if (r->kind == kKindExternal && c.hasFore) {
        ColorPairMessage m{t.id, 301, c.fore.rgb, 8, static_cast<int16_t>(c.pair.fore)};
        t.id = AskToolColorTarget(t.id, &c.fore, kMsgColorPair, &m);
        r = GetObjectRecord(t.id);
    }
    if (r->kind == kKindText && t.owner != 0)
        return;
    if (c.hasFore && c.hasBack)
        SetObjectForeBackColors(t.id, &c.fore, &c.back);
    else if (c.hasBack)
        SetObjectBackColor(t.id, &c.back);
    else if (c.hasFore)
        SetObjectForeColor(t.id, &c.fore);
    int16_t text = TextShownBy(t.id);
    if (text == 0 || !c.hasFore)
        return;
    // The text takes the fore named colour through the pending change.
    SetPendingStyleMode(kModeColor);
    TextSpecRecord* pending = PendingTextSpec();
    pending->style.color = c.fore.rgb;
    pending->style.namedColor = static_cast<int16_t>(c.pair.fore);
    ApplyTextAttribute(64, text);
    TellOwningTool(t, kAttributeColorPair);
}

void ApplyCode(int16_t code, Target& t)
{
    switch (code) {
    case kAttributeFill:
        if (!t.composite || t.index == 0)
            ApplySimpleField(code, t);
        break;
    case kAttributePenSize:
    case kAttributePenPattern:
        if (!t.composite || t.index > 0)
            ApplySimpleField(code, t);
        // The container takes the pen from its first child's pass (the
        // second one's for a composite path, whose first child is the fill).
        if (code == kAttributePenSize && t.container >= 2 && t.index == (t.composite ? 1 : 0)
            && IsObjectInPointEdit(t.container) == 0)
            CopyPen(t.container);
        break;
    case kAttributeDrawMode:
        ApplySimpleField(code, t);
        break;
    case kAttributeLineEnds:
        ApplyLineEnds(t);
        break;
    case kAttributeForeColor:
        ApplyForeColor(t);
        break;
    case kAttributeBackColor:
        ApplyBackColor(t);
        break;
    case kAttributeDash:
        ApplyDash(t);
        break;
    case kAttributeArrowheads:
        ApplyArrowheads(t);
        break;
    case kAttributeColorPair:
        ApplyColorPair(t);
        break;
    default:
        break;
    }
}

// An owner of an attached text takes its share first; the text then becomes
// the target.
void EnterAttachedText(int16_t code, int16_t object, Target& t)
{
    ObjectRecord* r = GetObjectRecord(t.id);
    if (r->kind == kKindContainer && t.id != object) {
        if (code == kAttributeDrawMode && GetAppGlobalShort(kVarDrawMode) == kPatternCopyMode) {
            SetAppGlobalShort(kVarDrawMode, kPatternOrMode);
            ApplyAttributeToObject(code, t.id);
            SetAppGlobalShort(kVarDrawMode, kPatternCopyMode);
            GetObjectRecord(t.id)->drawMode = kPatternCopyMode;
        } else {
            ApplyAttributeToObject(code, t.id);
        }
        r = GetObjectRecord(t.id);
    }
    RGBColor color = CurrentColor();
    if (code == kAttributeForeColor)
        std::memcpy(r->foreColor, &color, sizeof color);
    else if (code == kAttributeBackColor)
        std::memcpy(r->backColor, &color, sizeof color);
    else if (code == kAttributeColorPair) {
        PairColors c = CurrentPairColors();
        if (c.hasBack)
            SetObjectBackColor(t.id, &c.back);
    }
    t.owner = t.id;
    t.id = GetObjectRecord(t.owner)->linked;
}

void ApplyToTarget(int16_t code, int16_t object, Target t)
{
    if (HasAttachedTextEffect(t.id) != 0) {
        EnterAttachedText(code, object, t);
        if (!IsObjectIdInUse(t.id) || t.id < 2)
            return;
    }
    if (GetObjectKind(t.id) == kKindContainer) {
        ApplyAttributeToObject(code, t.id);
        return;
    }
    if (CheckObjectLocked(t.id) != 0)
        return;
    if (GetObjectKind(t.id) == kKindExternal)
        SendAttributeChanged(t.id, code);
    RaiseChangeCounter();
    ApplyCode(code, t);
}

} // namespace

void ApplyAttributeToObject(int16_t code, int16_t object)
{
    if (code < kAttributeFill || code > kAttributeColorPair || !IsObjectIdInUse(object))
        return;
    if (CheckObjectLocked(object) != 0)
        return;
    PreOperationHook();
    bool container = GetObjectKind(object) == kKindContainer;
    int16_t count = container ? GetChildObject(object, -1) : 1;
    bool composite = container && IsCompositePath(object) != 0;
    for (int16_t i = 0; i < count; ++i) {
        int16_t id = container ? GetChildObject(object, i) : object;
        if (id < 2 || !IsObjectIdInUse(id))
            continue;
        SpinBusyCursor();
        ApplyToTarget(code, object, Target{id, 0, container ? object : static_cast<int16_t>(0), i, composite});
    }
    PostOperationHook();
}

void ApplyToSelection(int16_t code)
{
    int32_t deadline = static_cast<int32_t>(GetTickCount() + 20);
    std::memcpy(AppGlobalAddress(kVarDrawingDeadline), &deadline, sizeof deadline);
    if (CountSelected() == 0)
        return;
    BeginUndo(kUndoAttribute);
    bool oneInPointEdit = CountSelected() == 1 && IsObjectInPointEdit(GetSelectedObject(0)) != 0;
    bool hideHandles = GetAppGlobalShort(kVarWireFrame) == 0 && !oneInPointEdit;
    if (hideHandles)
        RedrawSelectionHandles();
    InvalidateObject(kSelectionObject);
    ObjectRecord* scratch = GetObjectRecord(kScratchObject);
    scratch->bounds[0] = static_cast<int16_t>(scratch->bounds[0] - 10);
    scratch->bounds[1] = static_cast<int16_t>(scratch->bounds[1] - 10);
    scratch->bounds[2] = static_cast<int16_t>(scratch->bounds[2] + 10);
    scratch->bounds[3] = static_cast<int16_t>(scratch->bounds[3] + 10);
    ApplyAttributeToObject(code, kSelectionObject);
    RecalcGroupBounds(kSelectionObject);
    RedrawObject(kSelectionObject);
    if (hideHandles)
        RedrawSelectionHandles();
    SetWideOpenClip();
}

void RecalcTopGroupBounds(int16_t object)
{
    if (object < 2 || !IsObjectIdInUse(object))
        return;
    int16_t top = object;
    // The parent chain is bounded by the table's size, so a damaged chain
    // that loops cannot hold the climb.
    for (int32_t steps = 0; steps < kObjectTableLimit; ++steps) {
        int16_t parent = GetObjectRecord(top)->parent;
        if (parent < 2 || !IsObjectIdInUse(parent))
            break;
        top = parent;
    }
    if (top != object || GetObjectKind(top) == kKindContainer)
        RecalcGroupBounds(top);
}
