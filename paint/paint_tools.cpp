// The paint tool procedure table and its shared entries.
#include "paint/paint_tools.h"

#include "core/app_globals.h"
#include "paint/brush_tools.h"
#include "paint/float_selection.h"
#include "paint/paint_track.h"
#include "render/document_draw.h"
#include "render/draw_port.h"

namespace {

constexpr int32_t kTableVariable = 322;
constexpr int32_t kEditedTextVariable = 46;
constexpr int32_t kTextDrawingFlagsVariable = 161;

int16_t RefuseTool(PaintToolRecord*)
{
    return -1;
}

PaintToolProcTable MakeTable()
{
    PaintToolProcTable t = {};
    PaintToolProc* p = t.tools;
    // Tools 11 and 12 select pixels: their presses never reach the loop.
    for (int i = 0; i < 6; ++i)
        p[i] = RefuseTool;
    p[6] = SprayBegin, p[7] = SprayStep, p[8] = SprayEnd;
    p[9] = BrushBegin, p[10] = BrushStep, p[11] = BrushEnd;
    // The bucket fills from its own press; its step slot (BucketFillAtPoint)
    // takes another argument list, so the loop refuses it through begin.
    p[12] = RefuseTool, p[13] = reinterpret_cast<PaintToolProc>(reinterpret_cast<void (*)()>(&BucketFillAtPoint)), p[14] = RefuseTool;
    p[15] = PencilBegin, p[16] = PencilStep, p[17] = PencilEnd;
    p[18] = EraserBegin, p[19] = EraserStep, p[20] = EraserEnd;
    for (int i = 21; i < 27; i += 3) {
        p[i] = ExternalPaintBegin;
        p[i + 1] = ExternalPaintStep;
        p[i + 2] = ExternalPaintEnd;
    }
    t.drawObject = DrawObjectIntoPaint;
    t.drawObjectQuiet = DrawObjectIntoPaintQuiet;
    t.composite = CompositeFloatingSelection;
    t.resetWords = ResetPaintToolWords;
    t.stepSizeKeys = [](PaintToolRecord* rec) -> int16_t {
        StepShapeSizeKeys(rec);
        return 0;
    };
    t.done = PaintToolDone;
    return t;
}

} // namespace

PaintToolProcTable* ThePaintToolProcTable()
{
    static PaintToolProcTable table = MakeTable();
    void* address = nullptr;
    AccessAppGlobal(kTableVariable, &address, kAppGlobalGet);
    if (address == nullptr) {
        address = &table;
        AccessAppGlobal(kTableVariable, &address, kAppGlobalSet);
    }
    return static_cast<PaintToolProcTable*>(address);
}

int16_t PaintToolFirstSlot(int16_t tool)
{
    if (tool >= 11 && tool <= 17)
        return static_cast<int16_t>(3 * (tool - 11));
    if (tool == 53 || tool == 54)
        return static_cast<int16_t>(3 * (tool - 46));
    return -1;
}

int16_t DrawObjectIntoPaint(int16_t object)
{
    DrawObjectPlain(object);
    return 0;
}

int16_t DrawObjectIntoPaintQuiet(int16_t object)
{
    int16_t edited = GetAppGlobalShort(kEditedTextVariable);
    SetAppGlobalShort(kEditedTextVariable, -1);
    DrawPort* port = CurrentPort();
    // Text drawn into a map without the extra long of a text map takes the
    // text drawing flag for the call.
    bool flagged = port != nullptr && port->portType == 1;
    if (flagged)
        SetAppGlobalShort(kTextDrawingFlagsVariable, 1);
    DrawObject(object);
    if (flagged)
        SetAppGlobalShort(kTextDrawingFlagsVariable, 0);
    SetAppGlobalShort(kEditedTextVariable, edited);
    return 0;
}

int16_t CompositeFloatingSelection()
{
    if (FloatingSelection* selection = FloatingPaintSelection())
        selection->TransferPixels(kTransferPutDown);
    return 0;
}

int16_t ResetPaintToolWords(PaintToolRecord* rec)
{
    if (rec != nullptr)
        rec->reserved[0] = rec->reserved[1] = 0;
    return 0;
}

int16_t PaintToolDone(PaintToolRecord*)
{
    return 0;
}
