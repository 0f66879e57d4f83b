// The fixed active block: the DocumentState of the current document lives at
// one place for the life of the program, and switching documents swaps its
// contents, so addresses into it stay valid.
//
// The document's DCluster registries and the Place pointer are native pointers
// that cannot keep their 4-byte places in the record on this machine; they
// follow the 8,716-byte record here and are swapped with it.
#pragma once

#include <cstdint>

#include "document/document_state.h"

constexpr int32_t kDocumentStateSize = kDocumentStateBytes;

struct ActiveDocumentBlock {
    alignas(8) DocumentState state;
    void* colorPairRegistry;  // program variable 250 (state +7755)
    void* namedColorRegistry; // program variable 251 (state +7719)
    void* fontTable;          // program variable 302 (state +7759)
    void* dashRegistry;       // the dash-pattern registry (state +7715)
    void* pointEditList;      // the point-edit list (state +7723)
    void* placePointer;       // the pointer read by Place (state +8350)
    void* undoPointSets;      // the undo record's saved point-edit list
    void* editedPaintMap;     // the pixel map of the paint object being edited
    void* floatingSelection;  // the FloatingSelection over the edited map
};

// The active block (its first byte is the DocumentState).
ActiveDocumentBlock& ActiveDocument();
uint8_t* ActiveDocumentState();
