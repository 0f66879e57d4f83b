// MessageBox as a real modal dialog: a template is built for the text and the
// buttons of the type, and run through DialogBoxIndirectParam.
#include <string>
#include <vector>

#include "platform/user/control_classes.h"
#include "platform/user/dialog.h"
#include "platform/user/control_text.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/testing/dialog.h"
#include "win/user.h"

namespace {

constexpr int kStateOffset = 8;  // DWL_USER: the box's record
constexpr WORD kTextId = 0xFFFF;
constexpr int kButtonWidth = 40;  // dialog units
constexpr int kButtonHeight = 14;
constexpr int kMargin = 8;
constexpr int kIconSize = 20;

struct ButtonSpec {
    int id;
    const char* text;
};

struct BoxRecord {
    UINT type;
    bool hasCancel;
    HWND defaultButton;
    RECT iconRect;  // dialog client pixels, empty without an icon
};

struct LastBox {
    bool shown = false;
    std::string text;
    std::string caption;
    UINT type = 0;
};

LastBox& Last()
{
    static LastBox last;
    return last;
}

std::vector<ButtonSpec> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

void Put(std::vector<BYTE>& bytes, int value)
{
    bytes.push_back(static_cast<BYTE>(value & 0xFF));
    bytes.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

void PutLong(std::vector<BYTE>& bytes, DWORD value)
{
    Put(bytes, static_cast<int>(value & 0xFFFF));
    Put(bytes, static_cast<int>(value >> 16));
}

void PutString(std::vector<BYTE>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

void PutItem(std::vector<BYTE>& bytes, int x, int y, int cx, int cy, WORD id, DWORD style,
             BYTE classByte, const std::string& text)
{
    Put(bytes, x), Put(bytes, y), Put(bytes, cx), Put(bytes, cy), Put(bytes, id);
    PutLong(bytes, style);
    bytes.push_back(classByte);
    PutString(bytes, text);
    bytes.push_back(0);
}

// The text's size in dialog units, with lines broken at '\n'.
void MeasureText(const std::string& text, int* width, int* height)
{
    DWORD base = GetDialogBaseUnits();
    int unitX = LOWORD(base);
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int widest = 0, lines = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        int length = static_cast<int>(end - start);
        int lineWidth = length ? LOWORD(GetTextExtent(dc, text.c_str() + start, length)) : 0;
        widest = std::max(widest, lineWidth);
        lines++;
        start = end + 1;
    }
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    *width = (widest * 4 + unitX - 1) / unitX + 2;
    *height = lines * 8;
}

int DefaultIndex(UINT type, int count)
{
    int index = static_cast<int>((type & MB_DEFMASK) >> 8);
    return index < count ? index : 0;
}

std::vector<BYTE> BuildTemplate(const std::string& text, const std::string& caption, UINT type)
{
    std::vector<ButtonSpec> buttons = ButtonsOf(type);
    int textWidth = 0, textHeight = 0;
    MeasureText(text, &textWidth, &textHeight);
    textWidth = std::min(textWidth, 280);
    int iconSpace = (type & MB_ICONMASK) ? kIconSize + kMargin : 0;
    int count = static_cast<int>(buttons.size());
    int buttonsWidth = count * kButtonWidth + (count - 1) * 6;
    int width = std::max(iconSpace + textWidth, buttonsWidth) + 2 * kMargin;
    int textTop = kMargin;
    int buttonsTop = textTop + std::max(textHeight, iconSpace ? kIconSize : 0) + kMargin;
    int height = buttonsTop + kButtonHeight + kMargin;

    std::vector<BYTE> bytes;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_NOIDLEMSG;
    if (type & MB_SYSTEMMODAL)
        style |= DS_SYSMODAL;
    PutLong(bytes, style);
    bytes.push_back(static_cast<BYTE>(count + 1));
    Put(bytes, 0), Put(bytes, 0), Put(bytes, width), Put(bytes, height);
    bytes.push_back(0);   // no menu
    bytes.push_back(0);   // the dialog class
    PutString(bytes, caption);
    PutItem(bytes, kMargin + iconSpace, textTop, textWidth, textHeight, kTextId,
            WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0x82, text);
    int x = (width - buttonsWidth) / 2;
    int defaultIndex = DefaultIndex(type, count);
    for (int i = 0; i < count; i++) {
        DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                            (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (i == 0)
            buttonStyle |= WS_GROUP;
        PutItem(bytes, x, buttonsTop, kButtonWidth, kButtonHeight,
                static_cast<WORD>(buttons[static_cast<size_t>(i)].id), buttonStyle, 0x80,
                buttons[static_cast<size_t>(i)].text);
        x += kButtonWidth + 6;
    }
    return bytes;
}

BoxRecord* RecordOf(HWND dialog)
{
    return reinterpret_cast<BoxRecord*>(GetWindowLongPtr(dialog, kStateOffset));
}

// The icon is drawn as its symbol in a circle: a stop sign, a question, an
// exclamation or an information mark.
void PaintIcon(HWND dialog, const BoxRecord& record)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    UINT icon = record.type & MB_ICONMASK;
    COLORREF colour = icon == MB_ICONHAND          ? RGB(255, 0, 0)
                      : icon == MB_ICONEXCLAMATION ? RGB(255, 255, 0)
                                                   : RGB(255, 255, 255);
    const char* symbol = icon == MB_ICONHAND          ? "X"
                         : icon == MB_ICONQUESTION    ? "?"
                         : icon == MB_ICONEXCLAMATION ? "!"
                                                      : "i";
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    const RECT& r = record.iconRect;
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    UserDrawControlText(dc, r, symbol, TextAlign::kCenter, false, false, true);
    EndPaint(dialog, &paint);
}

BOOL MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* record = reinterpret_cast<BoxRecord*>(lParam);
        SetWindowLongPtr(dialog, kStateOffset, lParam);
        record->hasCancel = GetDlgItem(dialog, IDCANCEL) != 0;
        std::vector<ButtonSpec> buttons = ButtonsOf(record->type);
        int index = DefaultIndex(record->type, static_cast<int>(buttons.size()));
        record->defaultButton = GetDlgItem(dialog, buttons[static_cast<size_t>(index)].id);
        SendMessage(dialog, DM_SETDEFID, buttons[static_cast<size_t>(index)].id, 0);
        if (record->type & MB_ICONMASK) {
            RECT icon{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
            MapDialogRect(dialog, &icon);
            icon.right = static_cast<int16_t>(icon.left + (icon.bottom - icon.top));
            record->iconRect = icon;
        }
        SetFocus(record->defaultButton);
        return FALSE;
    }
    case WM_PAINT: {
        BoxRecord* record = RecordOf(dialog);
        if (!record || !(record->type & MB_ICONMASK))
            return FALSE;
        PaintIcon(dialog, *record);
        return TRUE;
    }
    case WM_COMMAND: {
        BoxRecord* record = RecordOf(dialog);
        if (!record)
            return FALSE;
        int id = static_cast<int>(wParam);
        if (id == IDCANCEL && !record->hasCancel) {
            // Esc closes a box with one OK button; boxes without Cancel
            // otherwise need an answer.
            if ((record->type & MB_TYPEMASK) == MB_OK)
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (GetDlgItem(dialog, id))
            EndDialog(dialog, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if ((type & MB_TYPEMASK) > MB_RETRYCANCEL)
        return 0;
    if (owner && !IsWindow(owner))
        owner = 0;
    std::string body = text ? text : "";
    std::string title = caption ? caption : "Error";
    LastBox& last = Last();
    last.shown = true;
    last.text = body;
    last.caption = title;
    last.type = type;
    MessageBeep(type & MB_ICONMASK);
    std::vector<BYTE> bytes = BuildTemplate(body, title, type);
    BoxRecord record{type, false, 0, RECT{0, 0, 0, 0}};
    int result = UserRunMessageBox(bytes.data(), static_cast<DWORD>(bytes.size()), owner, MessageBoxProc,
                                   reinterpret_cast<LPARAM>(&record),
                                   "the message box \"" + title + "\": \"" + body + "\"");
    return result < 0 ? 0 : result;
}

BOOL WinplatTestLastMessageBox(LPSTR text, int textSize, LPSTR caption, int captionSize,
                               UINT* type)
{
    const LastBox& last = Last();
    if (!last.shown)
        return FALSE;
    if (text && textSize > 0)
        snprintf(text, static_cast<size_t>(textSize), "%s", last.text.c_str());
    if (caption && captionSize > 0)
        snprintf(caption, static_cast<size_t>(captionSize), "%s", last.caption.c_str());
    if (type)
        *type = last.type;
    return TRUE;
}
