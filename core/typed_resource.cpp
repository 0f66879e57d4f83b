#include "core/typed_resource.h"

#include "win/resource.h"

void FourCharTypeName(FourCharCode code, char* name)
{
    if (!name)
        return;
    for (int i = 0; i < 4; ++i)
        name[i] = FourCharCodeChar(code, i);
    name[4] = '\0';
}

namespace {

HRSRC FindNumbered(FourCharCode code, int32_t number, HINSTANCE module)
{
    char type[kFourCharTypeNameSize];
    FourCharTypeName(code, type);
    return FindResource(module, MAKEINTRESOURCE(number), type);
}

} // namespace

int32_t CountResources(FourCharCode code, HINSTANCE module)
{
    if (module == 0)
        return 0;
    int32_t count = 0;
    while (count < 65535 && FindNumbered(code, count + 1, module) != 0)
        ++count;
    return count;
}

HGLOBAL GetIndResource(FourCharCode code, int16_t index, HINSTANCE module)
{
    if (module == 0 || index < 1)
        return 0;
    HRSRC resource = FindNumbered(code, index, module);
    if (resource == 0)
        return 0;
    return LoadResource(module, resource);
}

int16_t ResError()
{
    return 0;
}
