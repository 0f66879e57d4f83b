// The kind procedures of bound dialog controls: buttons, drawn items, pop-up
// lists, edit fields, statics and spin arrows.
#include "shell/dialogs/fancy_controls.h"

#include <cstring>

#include "core/events.h"
#include "shell/app/interface_drawing.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/user.h"

namespace {

constexpr int kBitmapInset = 18;

DWORD ButtonStyle(HWND control)
{
    return static_cast<DWORD>(GetWindowLong(control, GWL_STYLE)) & 0x0F;
}

bool IsCheckStyle(DWORD style)
{
    return style == BS_CHECKBOX || style == BS_AUTOCHECKBOX || style == BS_3STATE || style == BS_AUTO3STATE;
}

bool IsRadioStyle(DWORD style)
{
    return style == BS_RADIOBUTTON || style == BS_AUTORADIOBUTTON;
}

LRESULT PassOn(const FancyControlEntry* entry, HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (entry != nullptr && entry->savedProc != nullptr)
        return CallWindowProc(entry->savedProc, control, message, wParam, lParam);
    return DefWindowProc(control, message, wParam, lParam);
}

void DeleteOwnedBitmap(FancyControlEntry* entry)
{
    if (entry->bitmapOwned && entry->bitmapOrLink != 0)
        DeleteObject(static_cast<HBITMAP>(entry->bitmapOrLink));
    entry->bitmapOrLink = 0;
    entry->bitmapOwned = 0;
}

void ReplaceBitmap(HWND control, FancyControlEntry* entry, LPARAM bitmap)
{
    DeleteOwnedBitmap(entry);
    entry->bitmapOrLink = static_cast<uint16_t>(bitmap);
    InvalidateRect(control, nullptr, FALSE);
}

RECT InflatedRect(RECT rect, int by)
{
    return RECT{static_cast<int16_t>(rect.left - by), static_cast<int16_t>(rect.top - by),
                static_cast<int16_t>(rect.right + by), static_cast<int16_t>(rect.bottom + by)};
}

// The focus frame of a button: around the control, or around its bitmap.
void DrawButtonFocusFrame(HWND control, const FancyControlEntry* entry, bool focused)
{
    HWND dialog = GetParent(control);
    if (dialog == 0)
        return;
    RECT frame{};
    GetWindowRect(control, &frame);
    RectScreenToClient(dialog, &frame);
    BITMAP size{};
    if (entry->bitmapOrLink != 0 &&
        GetObject(static_cast<HBITMAP>(entry->bitmapOrLink), sizeof size, &size) == sizeof size) {
        int top = frame.top + (frame.bottom - frame.top - size.bmHeight) / 2;
        frame = RECT{static_cast<int16_t>(frame.left + kBitmapInset), static_cast<int16_t>(top),
                     static_cast<int16_t>(frame.left + kBitmapInset + size.bmWidth),
                     static_cast<int16_t>(top + size.bmHeight)};
    }
    frame = InflatedRect(frame, 2);
    HDC dc = GetDC(dialog);
    if (dc == 0)
        return;
    HBRUSH brush = static_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLOR, dc, MAKELPARAM(control, CTLCOLOR_BTN)));
    if (brush == 0)
        brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FrameRect(dc, &frame, brush);
    if (focused)
        DrawFocusRect(dc, &frame);
    ReleaseDC(dialog, dc);
}

bool HasEmptyText(HWND control)
{
    return GetWindowTextLength(control) == 0;
}

// Message 1524 to a button: the check state follows the bound value.
void ReshowButton(HWND control, FancyControlEntry* entry, FANCYDIALOGINFO* info, WPARAM wParam, LPARAM lParam)
{
    DWORD style = ButtonStyle(control);
    if (IsCheckStyle(style) && lParam != 0)
        entry->valuePointer = reinterpret_cast<void*>(lParam);
    if (entry->valuePointer == nullptr)
        return;
    int16_t value = *static_cast<int16_t*>(entry->valuePointer);
    if (IsRadioStyle(style)) {
        HWND dialog = GetParent(control);
        if (wParam != 0 || lParam != 0) {
            for (int32_t number = 0; number < info->entryCount; ++number) {
                FancyControlEntry* other = &info->entries[number];
                if (other->groupNumber != entry->groupNumber || other->kindWord != kFancyRadioGroup)
                    continue;
                int16_t id = static_cast<int16_t>(info->firstId + number);
                HWND button = GetDlgItem(dialog, id);
                if (button != 0)
                    SendMessage(button, BM_SETCHECK, id == entry->rangeLow + value ? 1 : 0, 0);
            }
        }
        HWND chosen = GetDlgItem(dialog, entry->rangeLow + value);
        if (chosen != 0)
            SendMessage(chosen, BM_SETCHECK, 1, 0);
        return;
    }
    SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

bool IsNumberCombo(const FancyControlEntry* entry)
{
    return entry->kindWord != kFancyList;
}

// The edit inside a combo box and its entry.
HWND ComboEdit(HWND combo, FANCYDIALOGINFO* info, FancyControlEntry* entry, FancyControlEntry** editEntry)
{
    *editEntry = FancyEntryOfId(info, static_cast<int16_t>(info->firstId + entry->bitmapOrLink));
    return GetNthChildWindow(combo, 1);
}

// The spin arrows being tracked and which of their halves is down.
HWND gTrackedArrows = 0;
bool gHalfPressed[2] = {false, false};

// The arrows' two halves: the client rectangle, one pixel wider at the
// left, split at its vertical middle (the upper half one pixel past it).
void SplitArrowRect(HWND control, RECT halves[2])
{
    RECT client{};
    GetClientRect(control, &client);
    client.left = static_cast<int16_t>(client.left - 1);
    int16_t middle = static_cast<int16_t>((client.top + client.bottom) / 2);
    halves[0] = RECT{client.left, client.top, client.right, static_cast<int16_t>(middle + 1)};
    halves[1] = RECT{client.left, middle, client.right, client.bottom};
}

void DrawArrowHalf(HWND control, HDC dc, const RECT* half, int16_t direction)
{
    int16_t state = IsWindowEnabled(control) ? 1 : 0;
    if (control == gTrackedArrows && gHalfPressed[direction])
        state = 2;
    DrawSpinArrowHalf(dc, half, direction, state);
}

void RedrawHalf(HWND control, int direction)
{
    RECT halves[2];
    SplitArrowRect(control, halves);
    HDC dc = GetDC(control);
    if (dc == 0)
        return;
    DrawArrowHalf(control, dc, &halves[direction], static_cast<int16_t>(direction));
    ReleaseDC(control, dc);
}

bool Inside(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

void TrackSpinArrows(HWND control, HWND dialog, const FancyControlEntry* entry)
{
    HWND edit = GetDlgItem(dialog, static_cast<int16_t>(entry->rangeLow));
    int16_t arrowsId = static_cast<int16_t>(GetWindowWord(control, GWW_ID));
    SetFocus(control);
    RECT halves[2];
    SplitArrowRect(control, halves);
    RECT sensitive[2] = {InflatedRect(halves[0], -1), InflatedRect(halves[1], -1)};
    SetCapture(control);
    gTrackedArrows = control;
    gHalfPressed[0] = gHalfPressed[1] = false;
    DWORD deadline[2] = {0, 0};
    const UINT steps[2] = {kFancyStepUp, kFancyStepDown};
    DWORD delay = static_cast<DWORD>(GetKeyRepeatDelay());
    for (;;) {
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(control, &cursor);
        for (int half = 0; half < 2; ++half) {
            bool inside = Inside(sensitive[half], cursor);
            if (inside && !gHalfPressed[half]) {
                gHalfPressed[half] = true;
                RedrawHalf(control, half);
                SendMessage(dialog, kFancyArrowPressed, control, arrowsId);
                deadline[half] = GetTickCount() + delay;
                if (edit != 0)
                    SendMessage(edit, steps[half], 0, 0);
            } else if (inside && GetTickCount() > deadline[half]) {
                if (edit != 0)
                    SendMessage(edit, steps[half], 0, 0);
            } else if (!inside && gHalfPressed[half]) {
                gHalfPressed[half] = false;
                RedrawHalf(control, half);
                SendMessage(dialog, kFancyArrowReleased, control, arrowsId);
            }
        }
        if (PumpMessagesUntilClick() == 0 || !IsWindow(control))
            break;
    }
    if (GetCapture() == control)
        ReleaseCapture();
    for (int half = 0; half < 2; ++half) {
        if (!gHalfPressed[half])
            continue;
        gHalfPressed[half] = false;
        if (IsWindow(control))
            RedrawHalf(control, half);
        SendMessage(dialog, kFancyArrowReleased, control, arrowsId);
    }
    gTrackedArrows = 0;
    if (edit != 0 && IsWindow(edit)) {
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        SetFocus(edit);
    }
}

// wParam of the value messages: 2 reads the text into the value, 1 shows
// the value.
void ReadOrShowField(HWND control, FancyControlEntry* entry, FANCYDIALOGINFO* info, WPARAM how)
{
    if (how == kFancyRead)
        ParseFancyField(control, entry, info, false, 0);
    else if (how == kFancyShow)
        ShowFancyField(control, entry, info);
}

void PaintDrawnItem(HWND control, FancyControlEntry* entry)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(control, &paint);
    RECT client{};
    GetClientRect(control, &client);
    switch (entry->kindWord) {
    case 0x0101:
        DrawControlBitmap(control, 0, 0, static_cast<HBITMAP>(entry->bitmapOrLink), 1, 1);
        break;
    case 0x0201:
        MoveTo(dc, client.left, client.top);
        if (client.right - client.left >= client.bottom - client.top)
            LineTo(dc, client.right, client.top);
        else
            LineTo(dc, client.left, client.bottom);
        break;
    case 0x0301:
        if (entry->valuePointer != nullptr)
            reinterpret_cast<FancyDrawProc>(entry->valuePointer)(control, dc);
        break;
    default:
        break;
    }
    EndPaint(control, &paint);
}

}  // namespace

LRESULT FANCYBUTTONPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    FANCYDIALOGINFO* info = nullptr;
    FancyControlEntry* entry = FindFancyEntry(control, nullptr, &info);
    if (entry == nullptr)
        return DefWindowProc(control, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        DeleteOwnedBitmap(entry);
        break;
    case WM_PAINT:
    case WM_ENABLE: {
        if (entry->bitmapOrLink == 0)
            break;
        LRESULT result = PassOn(entry, control, message, wParam, lParam);
        DrawControlBitmap(control, kBitmapInset, 0, static_cast<HBITMAP>(entry->bitmapOrLink), 1, 0);
        if (message == WM_PAINT && GetFocus() == control)
            DrawButtonFocusFrame(control, entry, true);
        return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (entry->bitmapOrLink != 0 || HasEmptyText(control)) {
            DrawButtonFocusFrame(control, entry, message == WM_SETFOCUS);
            return 0;
        }
        break;
    case BM_SETCHECK:
        if (entry->valuePointer != nullptr) {
            auto* value = static_cast<int16_t*>(entry->valuePointer);
            if (IsCheckStyle(ButtonStyle(control)))
                *value = wParam != 0 ? 1 : 0;
            else if (wParam != 0)
                *value = static_cast<int16_t>(GetWindowWord(control, GWW_ID) - entry->rangeLow);
        }
        break;
    case kFancySetValue:
        ReshowButton(control, entry, info, wParam, lParam);
        return 0;
    case kFancySetBitmap:
        ReplaceBitmap(control, entry, lParam);
        return 0;
    default:
        break;
    }
    return PassOn(entry, control, message, wParam, lParam);
}

LRESULT FANCYDRAWPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    FancyControlEntry* entry = FindFancyEntry(control, nullptr, nullptr);
    if (entry == nullptr)
        return DefWindowProc(control, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        PaintDrawnItem(control, entry);
        return 0;
    case WM_DESTROY:
        DeleteOwnedBitmap(entry);
        break;
    case kFancySetBitmap:
        ReplaceBitmap(control, entry, lParam);
        return 0;
    default:
        break;
    }
    return PassOn(entry, control, message, wParam, lParam);
}

LRESULT FANCYPOPUPPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    FANCYDIALOGINFO* info = nullptr;
    FancyControlEntry* entry = FindFancyEntry(control, nullptr, &info);
    if (entry == nullptr)
        return DefWindowProc(control, message, wParam, lParam);
    FancyControlEntry* editEntry = nullptr;
    HWND edit = IsNumberCombo(entry) ? ComboEdit(control, info, entry, &editEntry) : 0;
    switch (message) {
    case WM_CHAR: {
        if (!IsNumberCombo(entry))
            break;
        if (!FilterFancyChar(control, entry, static_cast<char>(wParam))) {
            MessageBeep(0);
            return 0;
        }
        LRESULT result = PassOn(entry, control, message, wParam, lParam);
        if (edit != 0)
            ParseFancyField(edit, editEntry, info, true, 0);
        return result;
    }
    case WM_COMMAND:
        if (HIWORD(lParam) == 1 && entry->valuePointer != nullptr) {
            if (!IsNumberCombo(entry))
                *static_cast<int16_t*>(entry->valuePointer) =
                    static_cast<int16_t>(SendMessage(control, CB_GETCURSEL, 0, 0) + 1);
            else if (edit != 0)
                PostMessage(edit, kFancySetValue, kFancyRead, 0);
        }
        break;
    case CB_SETCURSEL: {
        LRESULT result = PassOn(entry, control, message, wParam, lParam);
        if (entry->valuePointer != nullptr) {
            if (!IsNumberCombo(entry))
                *static_cast<int16_t*>(entry->valuePointer) = static_cast<int16_t>(static_cast<int16_t>(wParam) + 1);
            else if (edit != 0)
                SendMessage(edit, kFancySetValue, kFancyRead, 0);
        }
        return result;
    }
    case kFancySetValue:
        if (lParam != 0)
            entry->valuePointer = reinterpret_cast<void*>(lParam);
        if (!IsNumberCombo(entry)) {
            if (entry->valuePointer != nullptr)
                SendMessage(control, CB_SETCURSEL,
                            static_cast<WPARAM>(*static_cast<int16_t*>(entry->valuePointer) - 1), 0);
        } else if (edit != 0) {
            SendMessage(edit, message, wParam, lParam);
        }
        return 0;
    case kFancyStepUp:
    case kFancyStepDown:
    case kFancySetLow:
    case kFancySetHigh:
        if (IsNumberCombo(entry) && edit != 0)
            return SendMessage(edit, message, wParam, lParam);
        return 0;
    case kFancySetFormat:
        if (IsNumberCombo(entry) && edit != 0)
            return SendMessage(edit, message, wParam, (lParam & ~static_cast<LPARAM>(0xFF)) | kFancyEdit);
        return 0;
    default:
        break;
    }
    return PassOn(entry, control, message, wParam, lParam);
}

LRESULT FANCYEDITPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    FANCYDIALOGINFO* info = nullptr;
    FancyControlEntry* entry = FindFancyEntry(control, nullptr, &info);
    if (entry == nullptr)
        return DefWindowProc(control, message, wParam, lParam);
    switch (message) {
    case WM_KILLFOCUS:
        if (ParseFancyField(control, entry, info, false, 0) != 0)
            MessageBeep(0);
        break;
    case WM_CHAR: {
        if (!FilterFancyChar(control, entry, static_cast<char>(wParam))) {
            MessageBeep(0);
            return 0;
        }
        LRESULT result = PassOn(entry, control, message, wParam, lParam);
        ParseFancyField(control, entry, info, true, 0);
        return result;
    }
    case WM_KEYDOWN:
        if (wParam == VK_DELETE) {
            LRESULT result = PassOn(entry, control, message, wParam, lParam);
            ParseFancyField(control, entry, info, true, 0);
            return result;
        }
        break;
    case kFancySetValue:
        if (lParam != 0)
            entry->valuePointer = reinterpret_cast<void*>(lParam);
        ReadOrShowField(control, entry, info, wParam);
        return 0;
    case kFancyStepUp:
    case kFancyStepDown:
        ParseFancyField(control, entry, info, false, message == kFancyStepUp ? 1 : -1);
        return 0;
    case kFancySetFormat:
    case kFancySetLow:
    case kFancySetHigh:
        if (message == kFancySetFormat && lParam != 0)
            entry->kindWord = static_cast<uint16_t>(lParam);
        else if (message == kFancySetLow)
            entry->rangeLow = static_cast<int32_t>(lParam);
        else if (message == kFancySetHigh)
            entry->rangeHigh = static_cast<int32_t>(lParam);
        ReadOrShowField(control, entry, info, wParam);
        return 0;
    default:
        break;
    }
    return PassOn(entry, control, message, wParam, lParam);
}

LRESULT FANCYSTATICPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    FANCYDIALOGINFO* info = nullptr;
    FancyControlEntry* entry = FindFancyEntry(control, nullptr, &info);
    if (entry == nullptr)
        return DefWindowProc(control, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        if (entry->rangeLow != 0)
            DisposeHandle(static_cast<Handle>(entry->rangeLow));
        entry->rangeLow = 0;
        break;
    case kFancySetValue:
        if (lParam != 0)
            entry->valuePointer = reinterpret_cast<void*>(lParam);
        FormatFancyStatic(control, entry, info);
        return 0;
    case kFancySetFormat:
        entry->kindWord = static_cast<uint16_t>(lParam);
        FormatFancyStatic(control, entry, info);
        return 0;
    default:
        break;
    }
    return PassOn(entry, control, message, wParam, lParam);
}

LRESULT FANCYARROWPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND dialog = 0;
    FancyControlEntry* entry = FindFancyEntry(control, &dialog, nullptr);
    if (entry == nullptr)
        return DefWindowProc(control, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(control, &paint);
        RECT halves[2];
        SplitArrowRect(control, halves);
        DrawArrowHalf(control, dc, &halves[0], 0);
        DrawArrowHalf(control, dc, &halves[1], 1);
        EndPaint(control, &paint);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(control, nullptr, FALSE);
        UpdateWindow(control);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        TrackSpinArrows(control, dialog, entry);
        return 0;
    default:
        return DefWindowProc(control, message, wParam, lParam);
    }
}
