// The fixed active block: the DocumentState of the current document lives at
// one place for the life of the program, and switching documents swaps its
// contents, so addresses into it stay valid.
//
// Only the size and the place are settled here; the fields belong to the
// document state. Four cluster pointers of the run-time part cannot keep
// their 4-byte places on this machine and follow the 8,716-byte image.
#pragma once

#include <cstdint>

constexpr int32_t kDocumentStateSize = 8716;

struct ActiveDocumentBlock {
    alignas(8) uint8_t state[kDocumentStateSize];
    void* colorPairRegistry;  // program variable 250
    void* namedColorRegistry; // program variable 251
    void* fontTable;          // program variable 302
    void* dashRegistry;       // the dash-pattern registry (state +7715)
};

// The active block (its first byte is the DocumentState).
ActiveDocumentBlock& ActiveDocument();
uint8_t* ActiveDocumentState();
