// The library frame: the kept service entry and the active DocumentState.
#include "basalt/basalt.h"

#include <cstring>

#include "core/app_globals.h"

namespace {

ServiceCaller g_services;
uint8_t* g_documentState = nullptr;

// DocumentState field the library reads directly.
constexpr size_t kBlockTableHandleOffset = 2750;

} // namespace

void InitBasalt(ServiceEntry entry)
{
    g_services.SetEntry(entry);
    g_documentState = nullptr;
    if (entry == nullptr)
        return;
    void* address = nullptr;
    g_services.AccessAppGlobal(kAppGlobalDocumentState, &address, kAppGlobalGet);
    g_documentState = static_cast<uint8_t*>(address);
}

int16_t WEP(int16_t)
{
    return 1;
}

const ServiceCaller& BasaltServices()
{
    return g_services;
}

uint8_t* BasaltDocumentState()
{
    return g_documentState;
}

uint32_t BasaltBlockTableHandle()
{
    if (g_documentState == nullptr)
        return 0;
    uint32_t handle;
    std::memcpy(&handle, g_documentState + kBlockTableHandleOffset, sizeof handle);
    return handle;
}
