#include "core/services.h"

#include "basalt/basalt.h"
#include "win/system.h"

namespace {

ServiceEntry g_serviceEntry = nullptr;
int32_t g_lastNotBuilt = -1;

} // namespace

ServiceProc ServiceDispatcher(int32_t number)
{
    if (number < 0 || number >= kServiceCount)
        return nullptr;
    return kServiceTable[number];
}

ServiceEntry MakeServiceThunk()
{
    g_serviceEntry = &ServiceDispatcher;
    InitBasalt(g_serviceEntry);
    return g_serviceEntry;
}

ServiceEntry GetServiceEntry()
{
    return g_serviceEntry;
}

void FreeServiceThunk()
{
    g_serviceEntry = nullptr;
}

intptr_t ReportServiceNotBuilt(int32_t number)
{
    g_lastNotBuilt = number;
    DebugBreak();
    return kServiceNotBuilt;
}

int32_t LastNotBuiltService()
{
    return g_lastNotBuilt;
}

void EmptyService25() {}
int16_t ReturnZeroSlot336()
{
    return 0;
}
void EmptyService138() {}
void EmptyService142() {}
void EmptyService143() {}
void EmptyService144() {}
void EmptyService145() {}
void EmptyService156() {}
void EmptyService398(int16_t, int16_t) {}
void EmptyService399() {}
void EmptyService400() {}
void EmptyService671() {}
void EmptyService672() {}
void EmptyService673() {}
void EmptyService674() {}
void EmptyService675() {}
void ServiceTableEnd() {}

int16_t PreOperationHook()
{
    return 0;
}

int16_t PostOperationHook()
{
    return 0;
}

DWORD GetTickCountService()
{
    return GetTickCount();
}
