// The live port procedure table, its defaults, and the save and restore
// protocol shared by the procedure tables.
#include "render/port_procs.h"

#include <cstring>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/memory.h"
#include "render/arrowheads_draw.h"
#include "render/draw_port.h"
#include "render/gdi_bitmap_procs.h"
#include "render/gdi_clip_procs.h"
#include "render/gdi_shape_procs.h"
#include "render/gdi_text_procs.h"
#include "render/state_procs.h"
#include "win/gdi.h"

namespace {

// The live table lives here for the whole run; variable 260 points at it
// except while a pass has pointed it at a table of its own.
PortProcTable gLiveTable;

HPEN gNullPen = 0;
HBRUSH gNullBrush = 0;

HRGN PortNoClip()
{
    return 0;
}

// The state procedures of this table.
void FillStateSlots(PortProcTable* t)
{
    t->resetState = PortResetState;
    t->setPenPatternAndColors = PortSetPenPatternAndColors;
    t->setPenPatternIndexAndColors = PortSetPenPatternIndexAndColors;
    t->setFillPatternAndColors = PortSetFillPatternAndColors;
    t->setFillPatternIndexAndColors = PortSetFillPatternIndexAndColors;
    t->setPenSize = PortSetPenSize;
    t->setPenMode = PortSetPenMode;
    t->setDashOn = PortSetDashOn;
    t->setDashPhase = PortSetDashPhase;
    t->setDashRecord = PortSetDashRecord;
    t->setArrowsOn = PortSetArrowsOn;
    t->setArrowEnds = PortSetArrowEnds;
    t->setLineArrows = PortSetLineArrows;
    t->setArcArrows = PortSetArcArrows;
    t->setRotationOn = PortSetRotationOn;
    t->setRotation = PortSetRotation;
    t->setTextFont = PortSetTextFont;
    t->setTextSize = PortSetTextSize;
    t->setTextFace = PortSetTextFace;
    t->setTextAlign = PortSetTextAlign;
    t->setDefaultText = PortSetDefaultText;
    t->setDC = PortSetDC;
    t->setDeviceKind = PortSetDeviceKind;
    t->getDeviceKind = PortGetDeviceKind;
    t->setPortType = PortSetPortType;
    t->getPortType = PortGetPortType;
    t->setScale = PortSetScale;
    t->getScale = PortGetScale;
    t->moveTo = PortMoveTo;
    t->getPen = PortGetPen;
    t->setOrigin = PortSetOrigin;
    t->getOrigin = PortGetOrigin;
    t->lineTo = PortLineTo;
    t->pushState = PortPushState;
    t->popState = PortPopState;
    t->noOp55 = PortNoOp;
    t->noOp57 = PortNoOp;
    t->noOp62 = PortNoOp;
    t->noOp63 = PortNoOp;
    t->setFontNumber = PortSetFontNumber;
    t->setForeColor = PortSetForeColor;
    t->setBackColor = PortSetBackColor;
    t->setColors = PortSetColors;
    t->setPenPatternBits = PortSetPenPatternBits;
    t->setPenPatternIndex = PortSetPenPatternIndex;
    t->setFillPatternBits = PortSetFillPatternBits;
    t->setFillPatternIndex = PortSetFillPatternIndex;
    t->setTextScale = PortSetTextScale;
    t->setFillRule = PortSetFillRule;
    t->setAuxLong = PortSetAuxLong;
    t->nullQuery1 = PortNullQuery1;
    t->nullQuery2 = PortNullQuery2;
    t->setLineCap = PortSetLineCap;
    t->setLineJoin = PortSetLineJoin;
    t->noOp83 = PortNoOp;
    t->noOp84 = PortNoOp;
    t->makePen = PortMakePen;
    t->makeBrush = PortMakeBrush;
}

// The drawing procedures: shapes (33..44, 61, 75, 85, 86), text, images and
// clip (45..51, 54, 56, 58..60, 72..74, 87).
void FillDrawingSlots(PortProcTable* t)
{
    t->line = PortLine;
    t->rect = PortRect;
    t->roundRect = PortRoundRect;
    t->oval = PortOval;
    t->arc = PortArc;
    t->arcNormalized = PortArcNormalized;
    t->arrowSegment = PortArrowSegment;
    t->polygon = PortPolygon;
    t->smoothPolygon = PortSmoothPolygon;
    t->bezierSegment = PortBezierSegment;
    t->bezierPath = PortBezierPath;
    t->drawText = PortDrawText;
    t->drawTextAtPen = PortDrawTextAtPen;
    t->textWidth = PortTextWidth;
    t->drawPixMap = PortDrawPixMap;
    t->saveClip = PortSaveClip;
    t->applyClip = PortApplyClip;
    t->setClipRgn = PortSetClipRgn;
    t->drawTextLine = PortDrawTextLine;
    t->resetTextExtra = PortResetTextExtra;
    t->measureText = PortMeasureText;
    t->measureText2 = PortMeasureText;
    t->drawTextRun = PortDrawTextRun;
    t->polygonPoints = PortPolygonPoints;
    t->fontMetrics = PortFontMetrics;
    t->textOut = PortTextOut;
    t->drawArrowhead = PortDrawArrowhead;
    t->wedge = PortWedge;
    t->gdiLine = PortGdiLine;
    t->gdiArc = PortGdiArc;
    t->drawBitmap = PortDrawBitmap;
}

} // namespace

void PortNoOp()
{
}

PortProcTable* LivePortProcs()
{
    return reinterpret_cast<PortProcTable*>(GetAppGlobalLong(kAppGlobalPortProcs));
}

void SetLivePortProcs(PortProcTable* table)
{
    SetAppGlobalLong(kAppGlobalPortProcs, reinterpret_cast<intptr_t>(table));
}

PortProcTable DefaultPortProcs()
{
    PortProcTable t{};
    FillStateSlots(&t);
    FillDrawingSlots(&t);
    return t;
}

void CopyDefaultPortProcs(PortProcTable* table)
{
    if (!table)
        return;
    PortProcTable* link = table->link;
    *table = DefaultPortProcs();
    table->link = link;
}

void InitPortProcs()
{
    InitPortGlobals();
    gLiveTable = DefaultPortProcs();
    gLiveTable.link = nullptr;
    SetLivePortProcs(&gLiveTable);
    gLiveTable.setScale(kFixedOne, kFixedOne);
    SetPixMapColorsProc(&PortOwnerPixMapColors);
    if (!gNullPen)
        gNullPen = CreatePen(PS_NULL, 0, 0);
    gNullBrush = GetStockObject(NULL_BRUSH);
}

HPEN NullPortPen()
{
    return gNullPen;
}

HBRUSH NullPortBrush()
{
    return gNullBrush;
}

void* SaveProcTable(void* table, int32_t size)
{
    if (!table || size < static_cast<int32_t>(sizeof(void*)))
        return nullptr;
    void* copy = NewPtr(size);
    if (!copy) {
        AlertOutOfMemory();
        return nullptr;
    }
    std::memcpy(copy, table, static_cast<size_t>(size));
    std::memcpy(table, &copy, sizeof copy);
    return table;
}

void RestoreProcTable(void* table, int32_t size)
{
    if (!table || size < static_cast<int32_t>(sizeof(void*)))
        return;
    void* copy = nullptr;
    std::memcpy(&copy, table, sizeof copy);
    if (!copy)
        return;
    // The copy's own first pointer is the link that was current at its save.
    std::memcpy(table, copy, static_cast<size_t>(size));
    DisposePtr(copy);
}

PortProcTable* SavePortProcs()
{
    return static_cast<PortProcTable*>(SaveProcTable(LivePortProcs(), sizeof(PortProcTable)));
}

void RestorePortProcs()
{
    RestoreProcTable(LivePortProcs(), sizeof(PortProcTable));
}

PortProcTable* SaveNullPortProcs()
{
    PortProcTable* t = SavePortProcs();
    if (!t)
        return nullptr;
    SetPortNoOp(t->lineTo);
    SetPortNoOp(t->line);
    SetPortNoOp(t->rect);
    SetPortNoOp(t->roundRect);
    SetPortNoOp(t->oval);
    SetPortNoOp(t->arc);
    SetPortNoOp(t->arrowSegment);
    SetPortNoOp(t->polygon);
    SetPortNoOp(t->smoothPolygon);
    SetPortNoOp(t->bezierSegment);
    SetPortNoOp(t->bezierPath);
    SetPortNoOp(t->drawText);
    SetPortNoOp(t->drawTextAtPen);
    SetPortNoOp(t->drawPixMap);
    t->saveClip = PortNoClip;
    SetPortNoOp(t->applyClip);
    SetPortNoOp(t->setClipRgn);
    SetPortNoOp(t->drawTextLine);
    SetPortNoOp(t->polygonPoints);
    SetPortNoOp(t->wedge);
    t->noOp83 = PortNoOp;
    t->noOp84 = PortNoOp;
    SetPortNoOp(t->gdiLine);
    SetPortNoOp(t->gdiArc);
    SetPortNoOp(t->drawBitmap);
    return t;
}
