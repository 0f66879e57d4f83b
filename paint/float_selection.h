// FloatingSelection: the pixels lifted out of the edited paint map in paint
// editing. The inherited pixel map holds them (same depth and colour table as
// the source map, one pixel per selected pixel of the bounds); an optional
// 1-bit mask gives the selection any shape, and an outline of rectilinear
// runs (selection_outline.h) is drawn around it as marching ants.
//
// The selection's slots continue COffscrnPixMap's (0-84) from 85 in a fixed
// order that tool modules rely on: never reorder them.
#pragma once

#include <cstdint>

#include "basalt/offscreen_pixmap.h"
#include "win/types.h"

class DCluster;

// TransferPixels operations: S a selection pixel, M the map pixel under it,
// F the source map's fill value. Only pixels the mask selects take part.
enum SelectionTransfer : int16_t {
    kTransferCopyUp = 0,       // S := M
    kTransferPutDown = 1,      // M := S
    kTransferLift = 2,         // S := M, then M := F
    kTransferDropAndClear = 3, // M := S, then S := F
    kTransferExchange = 4,     // S <-> M
    kTransferClearSelection = 5, // S := F
    kTransferClearMap = 6,     // M := F
};

// SelectPixels option word: the low byte says how the new area combines with
// the old selection; the two high bits refine the mask afterwards.
constexpr uint16_t kSelectNew = 0;
constexpr uint16_t kSelectAdd = 1;
constexpr uint16_t kSelectSubtract = 2;
constexpr uint16_t kSelectGrowToSameColor = 0x4000;
constexpr uint16_t kSelectShrinkToImage = 0x8000;

// Selection shape (program variable 19).
constexpr int16_t kSelectionShapeNone = 0;
constexpr int16_t kSelectionShapeMasked = 11;
constexpr int16_t kSelectionShapeRectangle = 12;

// The word that separates two paths of an outline.
constexpr uint16_t kOutlineSeparator = 0x8000;

class FloatingSelection : public COffscrnPixMap {
public:
    // slot 0: drops the floating pixels back into the source, then frees the
    // outline, the mask and the pixels
    void Dispose() override;
    // slot 1: the base copy, then duplicates of the mask and the outline; on
    // failure this copy is disposed and 0 answered
    int16_t Copy(void* source) override;

    // slot 85: binds the selection to `source` (never owned); 0 or -1 (a
    // device map, or memory)
    virtual int16_t InitFromSource(COffscrnPixMap* source);
    // slot 86: advances the ants one step and draws them; 0
    virtual int16_t StepMarchingAnts();
    // slot 87: one of SelectionTransfer over the selected pixels; 0
    virtual int16_t TransferPixels(int16_t operation);
    // slot 88: puts the floating pixels back and empties the selection; 0
    virtual int16_t DropSelection();
    // slot 89: nonzero when the map pixel lies in the selection
    virtual int16_t HitTestSelection(POINT pixel);
    // slot 90: moves the bounds and the outline; 0
    virtual int16_t OffsetSelection(int16_t dx, int16_t dy);
    // slot 91: new bounds (null: the whole map united with the bounds),
    // keeping what is lifted; 0 or -1
    virtual int16_t SetSelectionRect(RECT* rect, int16_t makeMask);
    // slot 92: the outline of the mask, or of the rectangle; 0
    virtual int16_t BuildOutline();
    // slot 93: limits the pixels to the mask; 0
    virtual int16_t ApplyMask();
    // slot 94: a new, added or subtracted selection of the rectangle (null:
    // the whole map) or of a drawing object's shape; 0 or -1
    virtual int16_t SelectPixels(RECT* rect, uint16_t option, int16_t object);

    COffscrnPixMap* source = nullptr; // the edited map (not owned)
    COffscrnPixMap* mask = nullptr;   // 1-bit, bit 1 selected; null: all of the bounds
    DCluster* outline = nullptr;      // 16-bit outline words
    RECT pixelBounds = {};            // in pixels of the source; empty: nothing selected
    int16_t antsPhase = 0;

    // The fill value of the source map, the pixel TransferPixels leaves:
    // the index at 1, 4 and 8 bits (0 at 1 bit), at 24 bits the stored bytes
    // blue | green << 8 | red << 16.
    uint32_t SourceFillValue();
};

// A FloatingSelection with its table set and no initialiser run; null when
// memory fails.
FloatingSelection* NewFloatingSelection();

// The floating selection of the active document; null outside paint editing.
FloatingSelection* FloatingPaintSelection();
void SetFloatingPaintSelection(FloatingSelection* selection);

// Services for tool modules, on the active document's floating selection in
// paint editing (0 and nothing done otherwise): BuildOutline and
// DropSelection.
int16_t RebuildFloatSelectionOutline();
int16_t DropFloatSelection();

// Sets (value nonzero) or clears the bits of mask pixels left..right-1,
// top..bottom-1, clipped to the mask; other bits of the edge bytes stay.
void FillMaskRect(COffscrnPixMap* mask, int16_t left, int16_t top, int16_t right, int16_t bottom,
                  int16_t value);
