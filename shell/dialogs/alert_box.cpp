// Alerts with substituted texts, and the centring hook of common dialogs.
#include "shell/dialogs/alert_box.h"

#include <strings.h>

#include "shell/dialogs/dialog_geometry.h"
#include "shell/dialogs/fancy_dialog.h"
#include "win/user.h"

namespace {

struct AlertTexts {
    const char* texts[4];
};

struct StaticBinding {
    HWND dialog;
};

BOOL FANCYSTATICCHILDPROC(HWND child, LPARAM lParam)
{
    auto* binding = reinterpret_cast<StaticBinding*>(lParam);
    char name[16] = {0};
    if (GetParent(child) != binding->dialog || GetClassName(child, name, sizeof name) <= 0 ||
        strcasecmp(name, "Static") != 0)
        return TRUE;
    BindFancyControl(binding->dialog, static_cast<int16_t>(GetWindowWord(child, GWW_ID)), kFancyStatic, 0, 0, 0,
                     nullptr);
    return TRUE;
}

}  // namespace

BOOL ALERTBOXDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        InitFancyDialog(dialog, lParam);
        const auto* texts = reinterpret_cast<const AlertTexts*>(lParam);
        if (texts != nullptr) {
            StaticBinding binding{dialog};
            EnumChildWindows(dialog, FANCYSTATICCHILDPROC, reinterpret_cast<LPARAM>(&binding));
            FancyParamText(dialog, texts->texts[0], texts->texts[1], texts->texts[2], texts->texts[3]);
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == IDOK) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

int16_t RunAlertBox(LPCSTR templateName, HINSTANCE instance, const char* text0, const char* text1,
                    const char* text2, const char* text3)
{
    AlertTexts texts{{text0, text1, text2, text3}};
    int result = DialogBoxParam(instance, templateName, GetActiveWindow(), ALERTBOXDIALOGPROC,
                                reinterpret_cast<LPARAM>(&texts));
    if (result < 0)
        return -1;
    return static_cast<int16_t>(result);
}

UINT CENTERCOMMONDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    if (message == WM_INITDIALOG && (GetWindowLong(dialog, GWL_STYLE) & WS_POPUP))
        CenterWindow(dialog, 0);
    return 0;
}
