#include "mrsole/ole_core.h"

#include "win/module.h"

namespace mrsole {

namespace {

constexpr int32_t kVarFrameWindow = 257;
constexpr int32_t kVarDocumentState = 262;

} // namespace

OleLibraryState& OleState()
{
    static OleLibraryState state;
    return state;
}

ServiceCaller OleServices()
{
    return ServiceCaller(OleState().serviceEntry);
}

HINSTANCE OleLibraryInstance()
{
    if (OleState().instance != 0)
        return OleState().instance;
    return static_cast<HINSTANCE>(GetModuleHandle("MRSOLE"));
}

void _InitOleCore(ServiceEntry serviceEntry)
{
    OleLibraryState& state = OleState();
    state.serviceEntry = serviceEntry;
    if (serviceEntry == nullptr) {
        state.mainWindow = 0;
        state.documentState = nullptr;
        return;
    }
    ServiceCaller services(serviceEntry);
    state.mainWindow = static_cast<HWND>(static_cast<uint16_t>(services.GetAppGlobalShort(kVarFrameWindow)));
    state.documentState = reinterpret_cast<uint8_t*>(services.GetAppGlobalLong(kVarDocumentState));
}

} // namespace mrsole
