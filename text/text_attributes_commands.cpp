// The attribute commands: what each code does to the current attributes, to
// the edited text's selection and to the texts inside the selected objects.
#include <algorithm>
#include <cstring>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/fixed.h"
#include "core/services.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/groups.h"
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
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/mac_primitives_rect.h"
#include "render/view_mapping.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_bounds.h"
#include "shapes/kinds/line_objects.h"
#include "text/text_attributes.h"
#include "text/text_attributes_internal.h"
#include "text/text_clipboard.h"
#include "text/text_draw.h"
#include "text/text_edit.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "text/text_object_data.h"
#include "text/text_selection.h"
#include "text/text_styles.h"
#include "text/text_tabs.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarQuiet = 20;
constexpr int32_t kVarTextState = 13;
constexpr int32_t kVarDrawingDeadline = 31;
constexpr int32_t kVarLeadingIncrement = 204;
constexpr int32_t kVarTreeRunning = 210;
constexpr int32_t kVarAttachedOwner = 194;
constexpr int32_t kVarDefaultsTool = 297;
constexpr int32_t kVarRelayoutOnly = 298;
constexpr int32_t kVarRelayoutMode = 299;
constexpr int32_t kVarJapanese = 301;

constexpr int32_t kMsgTreeAttributes = 71;
constexpr int32_t kMsgAttributesChanged = 99;
constexpr int32_t kMsgDefaultsChanged = 149;
constexpr int16_t kBroadcastWhich = 1;
constexpr uint32_t kBroadcastMask = 0x20000;

constexpr int16_t kUndoTextAttribute = 11;
constexpr int16_t kUndoObjectAttribute = 12;
constexpr int16_t kUndoTextAlignment = 17;
constexpr int16_t kUndoTextSpacing = 18;

constexpr int16_t kJustifyFull = 4;
constexpr int16_t kJustifyRawPostScript = 10;
constexpr int16_t kUntouchedInvalidation = 10565;
constexpr int32_t kWholeText = 32500;

// Codes of the edit path and of the object tree.
constexpr int16_t kPending = 64;
constexpr int16_t kPendingJustification = 0x80;
constexpr int16_t kPendingSpacing = 0x100;
constexpr int16_t kPendingVertical = 0x200;
constexpr int16_t kSpacingCode = 10;
constexpr int16_t kAlignmentCode = 11;
constexpr int16_t kSizeStep = 0x10;

#pragma pack(push, 1)
struct TreeAttributesMessage { // message 71
    int16_t object;
    int16_t treeCode;
    uint8_t attributes[38];
};
#pragma pack(pop)

// Codes with bit 0x40 other than 99-101 act as 64.
int16_t NormalizedCode(int16_t code)
{
    return (code & 0x40) != 0 && (code < 99 || code > 101) ? kPending : code;
}

Fixed LeadingIncrement()
{
    Fixed increment = 0;
    std::memcpy(&increment, AppGlobalAddress(kVarLeadingIncrement), sizeof increment);
    return increment;
}

// The horizontal scale ratio, the vertical one when the horizontal is 1.0,
// and 1.0 when the numerators equal the denominators.
Fixed ScaleOf(const TextStyle& s)
{
    if (s.scaleNumeratorH == s.scaleDenominatorH && s.scaleNumeratorV == s.scaleDenominatorV)
        return kFixedOne;
    Fixed h = s.scaleDenominatorH != 0 ? FixRatio(s.scaleNumeratorH, s.scaleDenominatorH) : kFixedOne;
    if (h != kFixedOne)
        return h;
    return s.scaleDenominatorV != 0 ? FixRatio(s.scaleNumeratorV, s.scaleDenominatorV) : kFixedOne;
}

void AttributesFromStyle(const TextStyle& s, TextAttributeSet* a)
{
    a->font = s.font;
    a->face = s.face;
    a->addFace = s.scratch;
    a->size = s.size;
    a->color = s.color;
    a->tracking = s.tracking;
    a->baselineShift = s.baselineShift;
    a->caseFlags = s.caseFlags;
    a->scale = ScaleOf(s);
}

// Code 64 on the defaults: the pending change applied to the current values.
void ApplyPendingToDefaults(int16_t code, TextAttributeSet* current)
{
    TextSpecRecord* pending = PendingTextSpec();
    if (code & kPendingJustification)
        current->justification = pending->justification;
    if (code & kPendingSpacing) {
        current->lineSpacing = pending->lineSpacing;
        current->extraLeading = pending->extraLeading;
    }
    TextStyle style;
    StyleFromAttributes(*current, &style);
    if (uint32_t mode = PendingStyleMode())
        TEApplyStyleByMode(&style, mode, &pending->style);
    AttributesFromStyle(style, current);
}

void ApplyLeading(int16_t value, TextAttributeSet* a)
{
    if (Fixed increment = LeadingIncrement()) {
        a->extraLeading += increment;
        return;
    }
    a->lineSpacing = static_cast<Fixed>((value >> 8) & 0xFF) * (kFixedOne / 2);
    a->extraLeading = static_cast<Fixed>(static_cast<int8_t>(value & 0xFF)) * kFixedOne;
}

struct CommandCodes {
    int16_t tree = 0;
    int16_t edit = 0;
};

// The defaults row of a command, and the codes it gives the tree and the
// edit path. `nothing` says that nothing is selected or edited.
CommandCodes ApplyCommandRow(int16_t code, int16_t value, bool nothing, TextAttributeSet* current,
                             TextAttributeSet* local)
{
    switch (code) {
    case 1: {
        bool removes = (value & QueriedCommonFace()) != 0;
        if (nothing && value != 0)
            current->face = static_cast<uint8_t>(current->face ^ value);
        else
            current->face = static_cast<uint8_t>(value);
        if (value == 0) {
            current->baselineShift = 0;
            current->caseFlags = 0;
        }
        local->face = static_cast<uint8_t>(value);
        return removes ? CommandCodes{0x33, 0x22} : CommandCodes{1, 2};
    }
    case 7:
    case 8: {
        int16_t step = code == 7 ? -1 : 1;
        current->size = nothing ? static_cast<int16_t>(std::max(1, current->size + step)) : step;
        local->size = step;
        return CommandCodes{kSizeStep, kSizeStep};
    }
    case 14: {
        int16_t justification = value == 2 ? kJustifyFull : value;
        current->justification = justification;
        local->justification = justification;
        return CommandCodes{kAlignmentCode, kAlignmentCode};
    }
    case 40:
        ApplyLeading(value, current);
        ApplyLeading(value, local);
        return CommandCodes{kSpacingCode, kSpacingCode};
    case 99:
        current->font = value;
        local->font = value;
        return CommandCodes{4, 1};
    case 100:
        current->size = value;
        local->size = value;
        return CommandCodes{3, 4};
    case 101: {
        int16_t both = GetAppGlobalByte(kVarJapanese) != 0 ? 0x3C0 : 0x1C0;
        return CommandCodes{both, both};
    }
    default:
        if (code & 0x40) {
            ApplyPendingToDefaults(code, current);
            return CommandCodes{code, code};
        }
        return CommandCodes{};
    }
}

// The type specs dialog: false when it was cancelled.
bool RunTypeSpecDialog(const TextAttributeSet& queried)
{
    TextSpecRecord* spec = SelectionTextSpec();
    if (queried.size == 0 && queried.font == -1)
        FillSpecFromCurrent(spec);
    SetPendingStyleMode(kModeAllAttributes);
    if (RequestTypeSpecs(spec) == 0) {
        SetWideOpenClip();
        LiveDrawHooks()->endSession();
        return false;
    }
    if (spec->style.size < 1)
        spec->style.size = 1;
    TextAttributeSet current = CurrentTextAttributes();
    AttributesFromStyle(spec->style, &current);
    current.justification = spec->justification;
    current.extraLeading = spec->extraLeading;
    current.lineSpacing = spec->lineSpacing;
    SetCurrentTextAttributes(current);
    *PendingTextSpec() = *spec;
    return true;
}

void ClearRectWhite(const RECT& area)
{
    LiveDrawHooks()->beginSession();
    EraseRect(&area);
    LiveDrawHooks()->endSession();
}

RECT WindowRectOf(const RECT& document)
{
    LongRect r{Fixed{document.top} * kFixedOne, Fixed{document.left} * kFixedOne,
               Fixed{document.bottom} * kFixedOne, Fixed{document.right} * kFixedOne};
    RECT out;
    LongRectToRect(&r, &out);
    return out;
}

// The measurement label of a line or an arc takes font, face and size.
void ApplyToLabel(int16_t object, int16_t treeCode)
{
    ObjectRecord* o = GetObjectRecord(object);
    ArrowRecord* arrows = nullptr;
    if (o->kind == kKindLine && (o->param2 & kLineLabel) && GetObjectDataSize(object) >= sizeof(LineData))
        arrows = &static_cast<LineData*>(GetObjectDataPtr(object))->arrows;
    else if (o->kind == kKindArc && GetObjectDataSize(object) >= sizeof(ArcData)) {
        auto* arc = static_cast<ArcData*>(GetObjectDataPtr(object));
        if (arc && (arc->zero & kLineLabel))
            arrows = &arc->arrows;
    }
    if (!arrows)
        return;
    int16_t font;
    uint8_t face;
    int16_t size;
    int16_t code = treeCode;
    if (treeCode == kPending) {
        const TextStyle& s = PendingTextSpec()->style;
        uint32_t mode = PendingStyleMode();
        font = s.font;
        face = s.face;
        size = s.size;
        bool all = (mode & (kModeFont | kModeFace | kModeSize)) == (kModeFont | kModeFace | kModeSize);
        code = all ? 0 : (mode & kModeFace) ? 1 : (mode & kModeFont) ? 4 : (mode & kModeSize) ? 3 : -1;
    } else {
        TextAttributeSet a = CurrentTextAttributes();
        font = a.font;
        face = a.face;
        size = a.size;
    }
    if (code == 0 || code == 4)
        arrows->labelFont = font;
    if (code == 0 || code == 1)
        arrows->labelFace = static_cast<int8_t>(face);
    if (code == 0 || code == 3)
        arrows->labelSize = static_cast<uint8_t>(size & 0xFF);
    if (o->kind == kKindLine)
        RecalcLineBounds(object);
    else
        ArcBoundsHook(object);
}

// A framed text whose extension links it to another text passes the call
// to that text first.
void ApplyToLinkedFrame(int16_t text, int16_t treeCode)
{
    if (TestTextFrameBit(text) == 0)
        return;
    TextLayoutState state;
    if (ParseTextObjectData(text, &state) != 0 || !state.extension)
        return;
    const uint8_t* record = TEExtensionDataPtr(state.extension);
    int16_t words[7];
    std::memcpy(words, record, sizeof words);
    if ((words[6] & 1) != 0 && words[4] != text && IsObjectIdInUse(words[4]))
        ApplyTextAttributeToTree(words[4], treeCode);
}

void ApplyToText(int16_t text, int16_t treeCode, int16_t given)
{
    ApplyToLinkedFrame(text, treeCode);
    TextAttributeSet current = CurrentTextAttributes();
    switch (treeCode) {
    case 0:
        SetTextJustification(text, current.justification);
        ApplyTextAttribute(7, text);
        break;
    case 1:
        ApplyTextAttribute(2, text);
        break;
    case 2:
        SetTextJustification(text, current.justification);
        break;
    case 3:
        ApplyTextAttribute(4, text);
        break;
    case 4:
        ApplyTextAttribute(1, text);
        break;
    case 10:
        ApplyTextAttribute(kSpacingCode, text);
        break;
    case 11:
        SetTextJustification(text, current.justification);
        if (GetAppGlobalShort(kVarAttachedOwner) != 0)
            ApplyTextAttribute(kAlignmentCode, text);
        break;
    case 12:
    case 13:
    case 14:
        ChangeCaseOfText(text, treeCode);
        break;
    case kSizeStep:
        ApplyTextAttribute(kSizeStep, text);
        break;
    case 51:
        ApplyTextAttribute(0x22, text);
        break;
    case kPending:
        ApplyTextAttribute(given, text);
        break;
    default:
        break;
    }
    Handle global = TEGlobalRecord();
    const TextEditRecord* r = TERecordPtr(global);
    if ((r && r->justification == kJustifyRawPostScript) || current.justification == kJustifyRawPostScript)
        MarkRawPostScript(text);
}

} // namespace

void SetTextJustification(int16_t text, int16_t justification)
{
    if (GetObjectKind(text) != kKindText || GetObjectDataSize(text) < sizeof(TextAttributes))
        return;
    auto* head = static_cast<TextAttributes*>(GetObjectDataPtr(text));
    if (head)
        head->justification = justification;
}

void MarkRawPostScript(int16_t text)
{
    if (GetObjectKind(text) != kKindText || GetObjectDataSize(text) < sizeof(TextAttributes))
        return;
    auto* head = static_cast<TextAttributes*>(GetObjectDataPtr(text));
    if (!head)
        return;
    head->transformKind = kTextRawPostScript;
    head->justification = 0;
}

void ChangeCaseOfText(int16_t text, int16_t code)
{
    if (BeginTextEdit(text) != text)
        return;
    Handle record = TEGlobalRecord();
    TEDeactivate(record);
    TESetSelection(0, kWholeText, &record);
    TEChangeCase(code);
    TECalText(&record);
    uint8_t quiet = GetAppGlobalByte(kVarQuiet);
    SetAppGlobalByte(kVarQuiet, 1);
    EndTextEdit();
    SetAppGlobalByte(kVarQuiet, quiet);
}

void TEApplyAttributes(int16_t code, TextAttributes* attributesHead, int16_t redraw, Handle* record)
{
    if (!attributesHead || !record || !TERecordPtr(*record))
        return;
    TextAttributeSet attributes;
    std::memcpy(&attributes, attributesHead, sizeof attributes);
    TextEditRecord* r = TERecordPtr(*record);
    if (code & 0x40) {
        if (uint32_t mode = PendingStyleMode()) {
            TESetStyle(mode, &PendingTextSpec()->style, redraw, record);
        } else if (GetAppGlobalShort(kVarRelayoutOnly) != 0) {
            TECalText(record);
            TERecalcStyleMetrics(*record, 0);
        }
        if (code & kPendingJustification)
            TESetAlignment(attributes.justification, *record);
        if (code & kPendingVertical) {
            r = TERecordPtr(*record);
            bool vertical = (PendingTextSpec()->style.referenceCount & 1) != 0;
            r->layoutFlags = vertical ? (r->layoutFlags | kLayoutVertical) : (r->layoutFlags & ~kLayoutVertical);
            TECalText(record);
        }
        if (code & kPendingSpacing) {
            r = TERecordPtr(*record);
            if (Fixed increment = LeadingIncrement()) {
                r->extraLeading += increment;
            } else {
                r->lineSpacing = PendingTextSpec()->lineSpacing;
                r->extraLeading = PendingTextSpec()->extraLeading;
            }
            TECalText(record);
        }
        return;
    }
    if (code == kSpacingCode) {
        if (Fixed increment = LeadingIncrement()) {
            r->extraLeading += increment;
        } else {
            r->lineSpacing = attributes.lineSpacing;
            r->extraLeading = attributes.extraLeading;
        }
        TECalText(record);
        return;
    }
    if (code == kAlignmentCode) {
        TESetAlignment(attributes.justification, *record);
        return;
    }
    TESetSelectionColor(code, reinterpret_cast<uint8_t*>(&attributes), redraw, record);
}

namespace {

// The text is drawn again in its new look over what lies beneath it, so no
// glyph of the old look is left where the new ones do not cover it; the
// area reaches as far as the record's own invalidation does (overhangs and
// the pen).
void RedrawChangedText(const RECT& oldRect, const RECT& newRect, Handle record)
{
    RECT area{std::min(oldRect.left, newRect.left), std::min(oldRect.top, newRect.top),
              std::max(oldRect.right, newRect.right), std::max(oldRect.bottom, newRect.bottom)};
    int32_t dh = TERoundPoints(TERecordPtr(record)->largestAscent) / 2 + 1;
    int32_t dv = 0;
    int16_t edited = GetAppGlobalShort(kAppGlobalEditedText);
    if (edited > 1 && IsObjectIdInUse(edited)) {
        dh += GetObjectRecord(edited)->penWidth;
        dv += GetObjectRecord(edited)->penHeight;
    }
    area.left = static_cast<int16_t>(area.left - dh);
    area.right = static_cast<int16_t>(area.right + dh);
    area.top = static_cast<int16_t>(area.top - dv);
    area.bottom = static_cast<int16_t>(area.bottom + dv);
    RECT window = WindowRectOf(area);
    RedrawRect(&window, 1);
}

} // namespace

void TextEditCommand(int16_t code, TextAttributes* attributesHead)
{
    if (!attributesHead)
        return;
    Handle record = TEGlobalRecord();
    TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return;
    int16_t kind = kUndoTextAttribute;
    if (code == 10 || code == 320)
        kind = kUndoTextSpacing;
    else if (code == 11 || code == 192 || code == 448)
        kind = kUndoTextAlignment;
    BeginUndo(kind);
    RECT oldRect = TERecordPtr(record)->destination;
    TEHideSelection(record);
    if (code == kEditCut) {
        TECut(&record);
    } else if (code == kEditCopy) {
        TECopy(record);
    } else if (code == kEditPaste) {
        TEPaste(&record);
    } else {
        if (code != 7)
            attributesHead->reserved3 = 0xFF;
        TEApplyAttributes(code, attributesHead, 0, &record);
    }
    RECT newRect = TERecordPtr(record)->destination;
    TEInvalTextRect(&newRect, record);
    RECT oldWindow = WindowRectOf(oldRect);
    RECT newWindow = WindowRectOf(newRect);
    // The part of the old box the new one no longer covers is painted white.
    bool overlap = oldWindow.left < newWindow.right && newWindow.left < oldWindow.right
                   && oldWindow.top < newWindow.bottom && newWindow.top < oldWindow.bottom;
    if (overlap) {
        if (oldWindow.bottom > newWindow.bottom)
            ClearRectWhite(RECT{oldWindow.left, newWindow.bottom, oldWindow.right, oldWindow.bottom});
        if (oldWindow.right > newWindow.right)
            ClearRectWhite(RECT{newWindow.right, oldWindow.top, oldWindow.right, oldWindow.bottom});
    }
    // A paste draws its lines over the old ones; only Copy leaves the text as
    // it was.
    if (code != kEditCopy)
        RedrawChangedText(oldRect, newRect, record);
}

void ApplyTextAttribute(int16_t editCode, int16_t text)
{
    if (BeginTextEdit(text) != text && GetAppGlobalShort(kAppGlobalEditedText) == -1)
        return;
    int16_t owner = GetAppGlobalShort(kVarAttachedOwner);
    if (owner != 0)
        SwapInAttachedText(owner, text);
    int16_t textState = GetAppGlobalShort(kVarTextState);
    SetAppGlobalShort(kVarTextState, 1);
    Handle record = TEGlobalRecord();
    TEDeactivate(record);
    TESetSelection(0, kWholeText, &record);
    TextAttributeSet current = CurrentTextAttributes();
    current.addFace = 0xFF;
    SetCurrentTextAttributes(current);
    TEApplyAttributes(editCode, reinterpret_cast<TextAttributes*>(AppGlobalAddress(kAppGlobalTextAttributes)), 0,
                      &record);
    uint8_t quiet = GetAppGlobalByte(kVarQuiet);
    SetAppGlobalByte(kVarQuiet, 1);
    EndTextEdit();
    SetAppGlobalByte(kVarQuiet, quiet);
    SetAppGlobalShort(kVarTextState, textState);
}

void SetTextObjectColor(int16_t text, const RGBColor* color)
{
    if (!color)
        return;
    TextAttributeSet current = CurrentTextAttributes();
    RGBColor kept = current.color;
    current.color = *color;
    SetCurrentTextAttributes(current);
    ApplyTextAttribute(8, text);
    current = CurrentTextAttributes();
    current.color = kept;
    SetCurrentTextAttributes(current);
}

void ApplyTextAttributeToTree(int16_t object, int16_t treeCode)
{
    if (!IsObjectIdInUse(object) || CheckObjectLocked(object) != 0)
        return;
    ObjectRecord* o = GetObjectRecord(object);
    if (o->kind == kKindContainer && HasAttachedTextEffect(object) == 0) {
        int16_t deferred = GetAppGlobalShort(kAppGlobalNotifyDeferred);
        int16_t pending = GetAppGlobalShort(kAppGlobalNotifyPending);
        SetAppGlobalShort(kAppGlobalNotifyDeferred, 1);
        if (deferred == 0)
            SetAppGlobalShort(kAppGlobalNotifyPending, 0);
        int16_t count = GetChildObject(object, -1);
        for (int16_t i = 0; i < count; ++i)
            ApplyTextAttributeToTree(GetChildObject(object, i), treeCode);
        if (deferred == 0 && GetAppGlobalShort(kAppGlobalNotifyPending) != 0
            && GetAppGlobalShort(kVarRelayoutOnly) == 0) {
            for (int16_t i = 0; i < GetChildObject(object, -1); ++i)
                TERelayoutFramedTexts(GetChildObject(object, i));
        }
        SetAppGlobalShort(kAppGlobalNotifyDeferred, deferred);
        SetAppGlobalShort(kAppGlobalNotifyPending, pending);
        return;
    }
    PreOperationHook();
    SpinBusyCursor();
    if (o->kind == kKindLine || o->kind == kKindArc) {
        ApplyToLabel(object, NormalizedCode(treeCode));
    } else if (o->kind == kKindExternal) {
        TreeAttributesMessage m{object, treeCode, {}};
        std::memcpy(m.attributes, AppGlobalAddress(kAppGlobalTextAttributes), sizeof m.attributes);
        SendToolMessage(ToolIndexOfObject(object), nullptr, kMsgTreeAttributes, reinterpret_cast<intptr_t>(&m));
    }
    SetAppGlobalShort(kVarTreeRunning, 1);
    int16_t target = object;
    if (EditAttachedText(object, 0) != 0) {
        target = GetObjectRecord(object)->linked;
        SetAppGlobalShort(kVarAttachedOwner, object);
    }
    int16_t given = treeCode;
    treeCode = NormalizedCode(treeCode);
    if (IsObjectIdInUse(target) && GetObjectKind(target) == kKindText && CheckObjectLocked(target) == 0)
        ApplyToText(target, treeCode, given);
    SetAppGlobalShort(kVarTreeRunning, 0);
    PostOperationHook();
}

void TERelayoutFramedTexts(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    if (GetObjectKind(object) == kKindContainer && HasAttachedTextEffect(object) == 0) {
        for (int16_t i = 0; i < GetChildObject(object, -1); ++i)
            TERelayoutFramedTexts(GetChildObject(object, i));
        return;
    }
    if (TestTextFrameBit(object) == 0)
        return;
    int16_t relayout = GetAppGlobalShort(kVarRelayoutOnly);
    int16_t mode = GetAppGlobalShort(kVarRelayoutMode);
    uint32_t pendingMode = PendingStyleMode();
    SetAppGlobalShort(kVarRelayoutOnly, 1);
    SetAppGlobalShort(kVarRelayoutMode, 3);
    SetPendingStyleMode(0);
    ApplyTextAttributeToTree(object, kPending);
    SetAppGlobalShort(kVarRelayoutOnly, relayout);
    SetAppGlobalShort(kVarRelayoutMode, mode);
    SetPendingStyleMode(pendingMode);
}

int16_t TextAttributeCommand(int16_t code, int16_t value)
{
    code = NormalizedCode(code);
    uint8_t quiet = GetAppGlobalByte(kVarQuiet);
    TextAttributeSet kept = CurrentTextAttributes();
    RaiseChangeCounter();
    TextAttributeSet local{};
    GetTextSelectionAttributes(reinterpret_cast<TextAttributes*>(&local));
    LiveDrawHooks()->beginSession();
    bool edited = GetAppGlobalShort(kAppGlobalEditedText) != -1;
    bool selected = CountSelected() > 0;
    if (code == 101 && !RunTypeSpecDialog(local))
        return 0;
    TextAttributeSet current = CurrentTextAttributes();
    CommandCodes codes = ApplyCommandRow(code, value, !edited && !selected, &current, &local);
    SetCurrentTextAttributes(current);
    LiveDrawHooks()->endSession();
    int32_t deadline = static_cast<int32_t>(GetTickCount() + 20);
    std::memcpy(AppGlobalAddress(kVarDrawingDeadline), &deadline, sizeof deadline);

    if (selected) {
        current = CurrentTextAttributes();
        current.addFace = 0;
        SetCurrentTextAttributes(current);
        if (quiet == 0)
            RedrawSelectionHandles();
        BeginUndo(kUndoObjectAttribute);
        ApplyTextAttributeToTree(kSelectionObject, codes.tree);
        if (quiet == 0) {
            if (!(value == kUntouchedInvalidation && (code & 0x40)))
                InvalidateObject(kSelectionObject);
            RecalcGroupBounds(kSelectionObject);
            RedrawObject(kSelectionObject);
            RedrawSelectionHandles();
        }
    }
    if (edited) {
        local.addFace = 0;
        TextEditCommand(codes.edit, reinterpret_cast<TextAttributes*>(&local));
    }
    if (!edited && !selected) {
        uint32_t tool = 0;
        std::memcpy(&tool, AppGlobalAddress(kVarDefaultsTool), sizeof tool);
        if (tool != 0) {
            int16_t index = FindToolIndex(tool);
            if (index >= 0)
                SendToolMessage(index, nullptr, kMsgDefaultsChanged, 0);
            tool = 0;
            std::memcpy(AppGlobalAddress(kVarDefaultsTool), &tool, sizeof tool);
        }
    } else {
        SetCurrentTextAttributes(kept);
    }
    BroadcastToolMessage(kMsgAttributesChanged, kBroadcastWhich, kBroadcastMask, nullptr, 0);
    SetWideOpenClip();
    return 0;
}
