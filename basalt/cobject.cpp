#include "basalt/cobject.h"

#include "basalt/basalt.h"

void CObject::Dispose()
{
    // DisposePtr answers an error and frees nothing for an address outside
    // every block, which is the stack-or-static case.
    BasaltServices().DisposePtr(this);
}

int16_t CObject::Copy(void*)
{
    return 1;
}
