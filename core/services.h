// The service entry and the program's table of 999 numbered services, through
// which the two libraries and every tool module call the program. The table is
// generated from core/services.tsv; its typed call stubs are ServiceCaller
// (service_stubs.h).
#pragma once

#include <cstdint>

#include "core/service_types.h"
#include "win/types.h"

// The table, by service number. A service whose function is not built holds an
// entry that reports itself (ReportServiceNotBuilt).
extern const ServiceProc kServiceTable[kServiceCount];
extern const bool kServiceBuilt[kServiceCount];
extern const char* const kServiceNames[kServiceCount];
// Each service's result type as the list gives it, "" while it is not known.
extern const char* const kServiceResults[kServiceCount];

// The service entry: the procedure of service `number`, null outside 0-998.
ServiceProc ServiceDispatcher(int32_t number);

// Makes the service entry, keeps it for the life of the program and hands it to
// basalt (InitBasalt). Answers the entry.
ServiceEntry MakeServiceThunk();

// The kept entry, null before MakeServiceThunk and after FreeServiceThunk.
ServiceEntry GetServiceEntry();
void FreeServiceThunk();

// What a not-built service does when called: remembers its number, breaks into
// the debugger and answers kServiceNotBuilt.
intptr_t ReportServiceNotBuilt(int32_t number);

// The number of the last not-built service called, -1 when none was.
int32_t LastNotBuiltService();

// The not-built entries, one per number and per kind of result, so that a
// caller never reads a result from where its type does not put it: integers
// answer kServiceNotBuilt (in their own width), pointers null, 80-bit reals
// kServiceNotBuilt as a real.
template <int32_t N>
intptr_t NotBuiltService()
{
    return ReportServiceNotBuilt(N);
}

template <int32_t N>
void* NotBuiltPointerService()
{
    ReportServiceNotBuilt(N);
    return nullptr;
}

template <int32_t N>
long double NotBuiltRealService()
{
    return static_cast<long double>(ReportServiceNotBuilt(N));
}

// Services that live only for outside callers.
void EmptyService25();
void EmptyService138();
void EmptyService142();
void EmptyService143();
void EmptyService144();
void EmptyService145();
void EmptyService156();
void EmptyService398(int16_t a, int16_t b);
void EmptyService399();
void EmptyService400();
void EmptyService671();
void EmptyService672();
void EmptyService673();
void EmptyService674();
void EmptyService675();
// A service slot that answers 0 and does nothing else.
int16_t ReturnZeroSlot336();
// Called around modal alerts and some whole-document operations; answer 0.
int16_t PreOperationHook();
int16_t PostOperationHook();
// The platform's tick count in milliseconds.
DWORD GetTickCountService();
void ServiceTableEnd();
