// Registered names: clipboard formats and window messages draw on one table,
// so a name gives the same number through either call.
#include <strings.h>

#include <cstring>

#include <vector>

#include "platform/user/clipboard_names.h"
#include "win/user.h"

static constexpr UINT kFirstNumber = 0xC000;
static constexpr size_t kMaxNames = 0x10000 - kFirstNumber;
static constexpr size_t kMaxNameLength = 255;

static std::vector<std::string>& Names()
{
    static std::vector<std::string> names;
    return names;
}

UINT UserRegisterName(LPCSTR name)
{
    if (!name || !*name)
        return 0;
    std::string wanted(name, strnlen(name, kMaxNameLength + 1));
    if (wanted.size() > kMaxNameLength)
        return 0;
    std::vector<std::string>& names = Names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (strcasecmp(names[i].c_str(), wanted.c_str()) == 0)
            return static_cast<UINT>(kFirstNumber + i);
    }
    if (names.size() >= kMaxNames)
        return 0;
    names.push_back(wanted);
    return static_cast<UINT>(kFirstNumber + names.size() - 1);
}

const std::string* UserRegisteredName(UINT number)
{
    if (number < kFirstNumber)
        return nullptr;
    size_t index = number - kFirstNumber;
    if (index >= Names().size())
        return nullptr;
    return &Names()[index];
}

UINT RegisterWindowMessage(LPCSTR name)
{
    return UserRegisterName(name);
}
