// Running a common dialog from the template its caller chose: a template in
// memory, a dialog resource of the caller's module, or the built-in one.
#include "platform/commdlg/file_dialog.h"
#include "win/commdlg.h"
#include "win/global_memory.h"
#include "win/resource.h"
#include "win/user.h"

int CommdlgRunDialog(const CommdlgTemplate& chosen, const std::vector<BYTE>& builtIn, HWND owner, DLGPROC proc,
                     LPARAM param)
{
    int result;
    if (chosen.inMemory) {
        const void* bytes = GlobalLock(chosen.memory);
        if (!bytes) {
            CommdlgSetError(CDERR_LOCKRESFAILURE);
            return -2;
        }
        result = DialogBoxIndirectParam(0, bytes, GlobalSize(chosen.memory), owner, proc, param);
        GlobalUnlock(chosen.memory);
    } else if (chosen.byName) {
        if (!chosen.instance) {
            CommdlgSetError(CDERR_NOHINSTANCE);
            return -2;
        }
        if (!chosen.name || !FindResource(chosen.instance, chosen.name, RT_DIALOG)) {
            CommdlgSetError(CDERR_FINDRESFAILURE);
            return -2;
        }
        result = DialogBoxParam(chosen.instance, chosen.name, owner, proc, param);
    } else {
        result = DialogBoxIndirectParam(0, builtIn.data(), static_cast<DWORD>(builtIn.size()), owner, proc, param);
    }
    if (result == -1) {
        CommdlgSetError(CDERR_DIALOGFAILURE);
        return -2;
    }
    return result;
}

void CommdlgWarn(HWND dialog, const std::string& text)
{
    char title[128] = "";
    GetWindowText(dialog, title, sizeof title);
    MessageBox(dialog, text.c_str(), title, MB_OK | MB_ICONEXCLAMATION);
}
