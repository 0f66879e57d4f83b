#include "platform/user/proc_token.h"

#include <vector>

// Tokens are 0xFFFF0000 | index: as a native address (sign- or zero-extended)
// such a value can never be code, so tokens and addresses do not collide.
static constexpr uint32_t kTokenTag = 0xFFFF0000u;

static std::vector<WNDPROC>& Procs()
{
    static std::vector<WNDPROC> procs;
    return procs;
}

LONG UserProcToken(WNDPROC proc)
{
    if (!proc)
        return 0;
    auto& procs = Procs();
    for (size_t i = 0; i < procs.size(); ++i) {
        if (procs[i] == proc)
            return static_cast<LONG>(kTokenTag | static_cast<uint32_t>(i + 1));
    }
    if (procs.size() >= 0xFFFF)
        return 0;
    procs.push_back(proc);
    return static_cast<LONG>(kTokenTag | static_cast<uint32_t>(procs.size()));
}

WNDPROC UserProcFromToken(LONG token)
{
    uint32_t value = static_cast<uint32_t>(token);
    if ((value & 0xFFFF0000u) != kTokenTag)
        return nullptr;
    uint32_t index = value & 0xFFFFu;
    auto& procs = Procs();
    if (index == 0 || index > procs.size())
        return nullptr;
    return procs[index - 1];
}

WNDPROC UserResolveProc(WNDPROC proc)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(proc);
    uintptr_t high = value >> 32;
    if (high == 0 || high == 0xFFFFFFFFu) {
        uint32_t low = static_cast<uint32_t>(value);
        if ((low & 0xFFFF0000u) == kTokenTag)
            return UserProcFromToken(static_cast<LONG>(low));
    }
    return proc;
}
