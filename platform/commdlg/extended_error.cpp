// CommDlgExtendedError: the error of the last common dialog call.
#include "platform/commdlg/file_dialog.h"
#include "win/commdlg.h"

namespace {
DWORD lastError = 0;
}

void CommdlgSetError(DWORD code)
{
    lastError = code;
}

DWORD CommDlgExtendedError()
{
    return lastError;
}
