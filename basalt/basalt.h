// basalt, the program's shared class library: its frame. The library reaches
// the program only through the service entry kept by InitBasalt.
#pragma once

#include <cstdint>

#include "core/service_types.h"
#include "service_stubs.h"

// Keeps the service entry and reads the address of the active DocumentState
// (program variable 262) through it. Called once, before any other export.
void InitBasalt(ServiceEntry entry);

// The library exit procedure; answers 1.
int16_t WEP(int16_t exitType);

// The services as the library calls them: through the kept entry.
const ServiceCaller& BasaltServices();

// The active DocumentState, as read by InitBasalt (null before it).
uint8_t* BasaltDocumentState();

// The active document's object-data block-table handle (DocumentState +2750),
// 0 before InitBasalt.
uint32_t BasaltBlockTableHandle();
