// Text objects taking a new frame from a handle drag or a scale.
#include "shapes/effects/text_frames.h"

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "shapes/geometry/wrap.h"
#include "text/text_attributes.h"
#include "text/text_edit.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "text/text_styles.h"
#include "text/text_tabs.h"

namespace {

constexpr int16_t kApplyPendingStyle = 0x40;
constexpr int16_t kRedrawWholeBox = 3;
constexpr int32_t kMsgTextFrame = 154;
constexpr Fixed kSizeLimit = 32000;

bool IsText(int16_t object)
{
    return CurrentObjectTableBase() && IsObjectIdInUse(object) && GetObjectRecord(object)->kind == kKindText;
}

void TellTextTool(int16_t text, int16_t toolData)
{
    const int16_t tool = FindToolIndex(FourCharCodeOf("TexU"));
    if (tool >= 0)
        SendToolMessage(tool, &toolData, kMsgTextFrame, text);
}

int16_t IntegerPart(Fixed value)
{
    return static_cast<int16_t>(value >> 16);
}

// The four sizes halved together until each fits a style's scale word; the
// ratios stay, and a size that falls to 0 counts as 1 so no scale divides
// by 0.
void FitScaleWords(Fixed* sizes, int count)
{
    for (;;) {
        bool fits = true;
        for (int i = 0; i < count; ++i)
            fits = fits && WrapAbs(sizes[i]) <= kSizeLimit;
        if (fits)
            break;
        for (int i = 0; i < count; ++i)
            sizes[i] /= 2;
    }
    for (int i = 0; i < count; ++i)
        if (sizes[i] <= 0)
            sizes[i] = 1;
}

} // namespace

TextFrameSizes TextFrameSizesOf(const LongRect& oldFrame, const LongRect& newFrame, bool wholePoints)
{
    if (wholePoints)
        return {IntegerPart(newFrame.bottom) - IntegerPart(newFrame.top),
                IntegerPart(newFrame.right) - IntegerPart(newFrame.left),
                IntegerPart(oldFrame.bottom) - IntegerPart(oldFrame.top),
                IntegerPart(oldFrame.right) - IntegerPart(oldFrame.left)};
    return {WrapSub(newFrame.bottom, newFrame.top), WrapSub(newFrame.right, newFrame.left),
            WrapSub(oldFrame.bottom, oldFrame.top), WrapSub(oldFrame.right, oldFrame.left)};
}

void ScaleTextTypeToFrame(int16_t text, const LongRect& newFrame, TextFrameSizes given, int16_t toolData)
{
    if (!IsText(text))
        return;
    Fixed sizes[4] = {given.height, given.width, given.oldHeight, given.oldWidth};
    FitScaleWords(sizes, 4);

    // The pending change becomes "multiply every run's scale by new / old";
    // the change a menu command had prepared is put back afterwards.
    const uint32_t keptMode = PendingStyleMode();
    TextSpecRecord* pending = PendingTextSpec();
    if (!pending)
        return;
    const TextSpecRecord keptSpec = *pending;
    SetPendingStyleMode(kModeScaleMultiply << 16);
    pending->style.scaleNumeratorH = static_cast<int16_t>(sizes[1]);
    pending->style.scaleNumeratorV = static_cast<int16_t>(sizes[0]);
    pending->style.scaleDenominatorH = static_cast<int16_t>(sizes[3]);
    pending->style.scaleDenominatorV = static_cast<int16_t>(sizes[2]);

    ObjectRecord* o = GetObjectRecord(text);
    o->bounds[0] = IntegerPart(newFrame.left);
    o->bounds[1] = IntegerPart(newFrame.top);
    o->bounds[2] = IntegerPart(newFrame.right);
    o->bounds[3] = IntegerPart(newFrame.bottom);
    TellTextTool(text, toolData);

    const int16_t redraw = GetAppGlobalShort(kAppGlobalRedrawMode);
    SetAppGlobalShort(kAppGlobalRedrawMode, kRedrawWholeBox);
    ApplyTextAttribute(kApplyPendingStyle, text);
    SetAppGlobalShort(kAppGlobalRedrawMode, redraw);

    SetPendingStyleMode(keptMode);
    if (TextSpecRecord* again = PendingTextSpec())
        *again = keptSpec;
}

void ReflowTextToFrame(int16_t text, const LongRect& newFrame, int16_t toolData)
{
    if (!IsText(text))
        return;
    RECT oldBox;
    GetObjectRect(text, &oldBox);
    LongRect frame = newFrame;
    SetObjectLongRect(&frame, text);
    if (BeginTextEdit(text) != text)
        return;
    Handle record = TEGlobalRecord();
    TextEditRecord* r = TERecordPtr(record);
    if (!r) {
        EndTextEdit();
        return;
    }
    // The shape of the text is fitted from the box it had to the new one.
    const RECT newBox = r->destination;
    r->destination = oldBox;
    TEAdjustExtensionToRect(record, &newBox);
    r = TERecordPtr(record);
    r->destination = newBox;
    TellTextTool(text, toolData);

    const int16_t redraw = GetAppGlobalShort(kAppGlobalRedrawMode);
    SetAppGlobalShort(kAppGlobalRedrawMode, kRedrawWholeBox);
    TECalText(&record);
    SetAppGlobalShort(kAppGlobalRedrawMode, redraw);
    EndTextEdit();
}
