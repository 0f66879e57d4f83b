// The rotation angle dialog (600) of Rotate Right and Rotate Left > Other...:
// an angle from -9999 to 9999 degrees with spin arrows and a picture of the
// turn's direction.
#include "shell/frame/effects_menu.h"

#include "core/fixed.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/fancy_dialog.h"
#include "shell/frame/frame_window.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"
#include "win/resource.h"
#include "win/user.h"
#include "win/user_dialog.h"
#include "win/user_images.h"

namespace {

constexpr int kRotationDialog = 600;
constexpr int16_t kLabel = 100;
constexpr int16_t kAngleField = 101;
constexpr int16_t kArrows = 102;
constexpr int16_t kPicture = 103;
constexpr UINT kRotateRightString = 3534;
constexpr UINT kRotateLeftString = 3535;
constexpr int kRightPicture = 2002;
constexpr int kLeftPicture = 2003;
constexpr uint16_t kShortField = 0x0103;
constexpr uint16_t kDrawnItem = 0x0301;
constexpr int32_t kLowestAngle = -9999;
constexpr int32_t kHighestAngle = 9999;

// The running dialog's direction and value (the dialog is modal).
int16_t gDirection = 0;
int16_t gAngle = 0;

// The picture of the turn, at (1, 1) of its item on every paint.
void DrawPicture(HWND picture, HDC dc)
{
    HBITMAP bitmap = LoadBitmap(ProgramResourceInstance(),
                                MAKEINTRESOURCE(gDirection == -1 ? kRightPicture : kLeftPicture));
    if (!picture || !dc || !bitmap)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    BitBlt(dc, 1, 1, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

} // namespace

BOOL ROTSPECPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        InitFancyDialog(dialog, lParam);
        char label[32];
        LoadProgramString(gDirection == -1 ? kRotateRightString : kRotateLeftString, label, sizeof label);
        SetDlgItemText(dialog, kLabel, label);
        BindFancyControl(dialog, kAngleField, kShortField, 0, kLowestAngle, kHighestAngle, &gAngle);
        BindFancyControl(dialog, kArrows, kFancyArrows, 0, kAngleField, 0, nullptr);
        BindFancyControl(dialog, kPicture, kDrawnItem, 0, 0, 0, reinterpret_cast<void*>(&DrawPicture));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // The typed text is read once more, within the field's limits.
            SetFancyControlFormat(dialog, kAngleField, kShortField, 1);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

int16_t RunRotationSpecDialog(int16_t direction)
{
    gDirection = direction;
    gAngle = 0;
    // The dialog ends with OK (its angle kept) or 0; -1 when it could not
    // be made.
    int result = DialogBoxParam(ProgramResourceInstance(), MAKEINTRESOURCE(kRotationDialog), FrameWindow(),
                                ROTSPECPROC, direction);
    if (result != IDOK || gAngle < kLowestAngle || gAngle > kHighestAngle)
        return 0;
    return gAngle;
}

Fixed AskRotationAngleFixed(int16_t direction)
{
    return static_cast<Fixed>(static_cast<int32_t>(RunRotationSpecDialog(direction)) * 65536);
}
