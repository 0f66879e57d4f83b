/*
 * Keeps a slider's value, range and label ids in window words and leaves its looks to the owner
 * window. Painting sends the owner draw requests, mouse messages are posted on to it in its own
 * coordinates, and the value's text is asked from it too. SliderTrackPoint turns a point into a
 * value and repaints just what changed. ShowSliderValue changes what is shown, while
 * SetSliderValue also records the value as last set; the two words together decide whether an
 * update can be skipped. The owner must be stored before the first value, or the label gets no
 * text.
 */
#include "shell/floating/float_slider.h"

#include <algorithm>

#include "shell/app/interface_drawing.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_protocol.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int kCaptionLength = 50;
constexpr int kValueTextLength = 64;
// How many pixels past either end of the slider a point may lie and still be tracked.
constexpr int kTrackSlack = 5;

int16_t Word(HWND slider, int offset)
{
    return static_cast<int16_t>(GetWindowWord(slider, offset));
}

HWND Owner(HWND slider)
{
    return static_cast<HWND>(GetWindowWord(slider, kSliderWordOwner));
}

HWND Label(HWND slider, int offset)
{
    WORD id = GetWindowWord(slider, offset);
    // Labels are siblings of the slider, so they are looked up in its parent. An id of 0 means
    // there is no such label.
    return id != 0 ? GetDlgItem(GetParent(slider), id) : 0;
}

void AskOwnerToDraw(HWND slider, UINT message, WPARAM wParam, HDC dc, const RECT* clip)
{
    HWND owner = Owner(slider);
    if (owner == 0)
        return;
    // The record lives on this stack frame, so it has to be sent rather than posted, and the owner
    // must finish with it before returning.
    SliderDrawRecord record{slider, dc, {}, {}};
    GetClientRect(slider, &record.client);
    record.clip = clip != nullptr ? *clip : record.client;
    SendMessage(owner, message, wParam, reinterpret_cast<LPARAM>(&record));
}

void OnPaint(HWND slider)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(slider, &ps);
    // The track is drawn first and only within the update rectangle; the thumb then goes over it,
    // with the whole client area as its clip.
    AskOwnerToDraw(slider, kSliderDrawTrack, 0, dc, &ps.rcPaint);
    AskOwnerToDraw(slider, kSliderDrawThumb, 0, dc, nullptr);
    EndPaint(slider, &ps);
}

void PostMouseToOwner(HWND slider, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND owner = Owner(slider);
    if (owner == 0)
        return;
    POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    // The point passes through screen coordinates because slider and owner are separate windows.
    // If the slider starts 40 pixels right of the owner's client area, x = 5 arrives as 45.
    ClientToScreen(slider, &point);
    ScreenToClient(owner, &point);
    PostMessage(owner, message, wParam, MAKELPARAM(point.x, point.y));
}

HWND MakeLabel(HWND parent, LPCSTR text, DWORD style, uint16_t id, HINSTANCE instance)
{
    // Labels start with no size, as does the slider; CreateSlider does not place any of them.
    HWND label = CreateWindow("static", text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                              static_cast<HMENU>(id), instance, nullptr);
    if (label != 0)
        SendMessage(label, WM_SETFONT, GetPaletteFont(), FALSE);
    return label;
}

} // namespace

LRESULT FWSLIDERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const CREATESTRUCT* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        const SliderRecord* record =
            create != nullptr ? static_cast<const SliderRecord*>(create->lpCreateParams) : nullptr;
        if (record != nullptr) {
            // Only the label ids are taken during creation. CreateSlider writes the owner, range,
            // thumb width and value once the window exists.
            SetWindowWord(hwnd, kSliderWordValueLabel, record->valueLabelId);
            SetWindowWord(hwnd, kSliderWordCaptionLabel, record->captionLabelId);
        }
        return 0;
    }
    if (message == WM_PAINT) {
        OnPaint(hwnd);
        return 0;
    }
    // The mouse messages are numbered without gaps, so one range test catches moves and all button
    // messages. They do not reach DefWindowProc.
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
        PostMouseToOwner(hwnd, message, wParam, lParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Builds the labels and the slider as children of the owner's parent, so an owner without a parent
// is refused. A label that cannot be made is tolerated; without the slider itself both labels are
// removed again.
HWND CreateSlider(HWND owner, const SliderRecord* record)
{
    if (owner == 0 || record == nullptr)
        return 0;
    HWND parent = GetParent(owner);
    if (parent == 0)
        return 0;
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(parent, GWW_HINSTANCE));
    char caption[kCaptionLength + 1] = {};
    LPCSTR text = record->caption;
    // A small number in place of a pointer is a string id; its text is loaded into the local
    // buffer and the caller's record stays as it was.
    if (text != nullptr && IS_INTRESOURCE(text)) {
        LoadProgramString(static_cast<UINT>(reinterpret_cast<uintptr_t>(text)), caption, sizeof caption);
        text = caption;
    }
    HWND valueLabel = MakeLabel(parent, "", SS_RIGHT, record->valueLabelId, instance);
    HWND captionLabel = MakeLabel(parent, text != nullptr ? text : "", SS_LEFT, record->captionLabelId, instance);
    HWND slider = CreateWindow("FWSliderClass", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                               static_cast<HMENU>(record->sliderId), FloatClassInstance(), const_cast<SliderRecord*>(record));
    if (slider == 0) {
        DestroyWindowIfAny(valueLabel);
        DestroyWindowIfAny(captionLabel);
        return 0;
    }
    // Only the stacking order changes: slider first, then the value label, then the caption label.
    const UINT order = SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE;
    if (valueLabel != 0)
        SetWindowPos(valueLabel, slider, 0, 0, 0, 0, order);
    if (captionLabel != 0)
        SetWindowPos(captionLabel, valueLabel != 0 ? valueLabel : slider, 0, 0, 0, 0, order);
    SetWindowWord(slider, kSliderWordOwner, owner);
    SetWindowWord(slider, kSliderWordThumbWidth, record->thumbWidth);
    SetSliderRange(slider, record->minimum, record->maximum, FALSE);
    // A different value first, so that the labels are brought up to date.
    SetWindowWord(slider, kSliderWordValue, static_cast<WORD>(record->value + 1));
    SetSliderValue(slider, record->value, FALSE);
    return slider;
}

int16_t GetSliderValue(HWND slider)
{
    return slider != 0 ? Word(slider, kSliderWordValue) : kSliderNoValue;
}

void SetSliderValue(HWND slider, int16_t value, BOOL redraw)
{
    if (slider == 0)
        return;
    // Must come before the last-set word is written, because ShowSliderValue compares against it.
    // If tracking has brought the value to 7 while 5 was last set, setting 7 still refreshes the
    // label; with the word written first it would be skipped.
    ShowSliderValue(slider, value, redraw);
    SetWindowWord(slider, kSliderWordLastSet, static_cast<WORD>(value));
}

void GetSliderRange(HWND slider, int16_t* minimum, int16_t* maximum)
{
    if (minimum != nullptr)
        *minimum = slider != 0 ? Word(slider, kSliderWordMinimum) : 0;
    if (maximum != nullptr)
        *maximum = slider != 0 ? Word(slider, kSliderWordMaximum) : 0;
}

void SetSliderRange(HWND slider, int16_t minimum, int16_t maximum, BOOL redraw)
{
    if (slider == 0)
        return;
    SetWindowWord(slider, kSliderWordMinimum, static_cast<WORD>(minimum));
    SetWindowWord(slider, kSliderWordMaximum, static_cast<WORD>(maximum));
    if (!redraw)
        return;
    InvalidateRect(slider, nullptr, TRUE);
    if (HWND label = Label(slider, kSliderWordValueLabel))
        InvalidateRect(label, nullptr, TRUE);
}

// Maps the value linearly onto the free width. With a client width of 210, a thumb of 10 and a
// range of 0 to 50, the travel is 200 and value 20 puts the thumb at 80 to 90. Values outside the
// range rest at the nearer end.
int16_t GetSliderThumbRect(HWND slider, RECT* rect)
{
    if (rect == nullptr)
        return 0;
    SetRectEmpty(rect);
    if (slider == 0)
        return 0;
    int16_t value = Word(slider, kSliderWordValue);
    int16_t minimum = Word(slider, kSliderWordMinimum);
    int16_t maximum = Word(slider, kSliderWordMaximum);
    if (value == kSliderNoValue || maximum <= minimum)
        return 0;
    RECT client;
    GetClientRect(slider, &client);
    int thumb = Word(slider, kSliderWordThumbWidth);
    // A slider narrower than its thumb has no travel, so the thumb stays at the left edge.
    int travel = std::max(client.right - thumb, 0);
    int v = value - minimum;
    int left;
    if (v <= 0)
        left = 0;
    else if (v >= maximum - minimum)
        left = travel;
    else
        left = v * travel / (maximum - minimum);
    SetRect(rect, left, 0, left + thumb, client.bottom);
    return 1;
}

int16_t SliderTrackPoint(HWND slider, POINT point)
{
    if (slider == 0)
        return 0;
    RECT client;
    GetClientRect(slider, &client);
    // Only the horizontal distance is tested; a point far above or below is still followed.
    if (point.x < client.left - kTrackSlack || point.x > client.right + kTrackSlack)
        return 0;
    int16_t minimum = Word(slider, kSliderWordMinimum);
    int16_t maximum = Word(slider, kSliderWordMaximum);
    int thumb = Word(slider, kSliderWordThumbWidth);
    int travel = client.right - thumb;
    // Centres the thumb on the pointer. With width 210, thumb 10 and range 0 to 50, a pointer at
    // 86 gives x = 82 and the value 82 * 50 / 200 = 20.
    int x = std::clamp(point.x - thumb / 2 + 1, 0, std::max(client.right - 1, 0));
    int value = travel > 0 ? minimum + x * (maximum - minimum) / travel : minimum;
    // x can run past the travel: 209 would give 52 in that example, so the result is held to 50. A
    // reversed range collapses to its minimum.
    value = std::clamp(value, static_cast<int>(minimum), std::max(static_cast<int>(minimum), static_cast<int>(maximum)));
    if (value == GetSliderValue(slider))
        return 1;
    RECT before;
    GetSliderThumbRect(slider, &before);
    // No repaint is requested, since the changed strips are drawn directly below.
    ShowSliderValue(slider, static_cast<int16_t>(value), FALSE);
    RECT after;
    GetSliderThumbRect(slider, &after);
    // The part of the old thumb that the new one leaves bare becomes track.
    RECT bare = before;
    // A thumb going from 80-90 to 84-94 bares 80 to 84, and one moving left bares its right end.
    // Without overlap the whole old rectangle is bare; at an unchanged place nothing is.
    if (after.left > before.left && after.left < before.right)
        bare.right = after.left;
    else if (after.right > before.left && after.right < before.right)
        bare.left = after.right;
    else if (after.left <= before.left && after.right >= before.right)
        SetRectEmpty(&bare);
    HDC dc = GetDC(slider);
    if (!IsRectEmpty(&bare))
        AskOwnerToDraw(slider, kSliderDrawTrack, 0, dc, &bare);
    // The 1 sets this request apart from the one sent while painting, which carries 0.
    AskOwnerToDraw(slider, kSliderDrawThumb, 1, dc, nullptr);
    ReleaseDC(slider, dc);
    return 1;
}

void ShowSliderValue(HWND slider, int16_t value, BOOL redraw)
{
    if (slider == 0)
        return;
    // Both words must match before the work is skipped, so a value reached by tracking is still
    // processed when it is set explicitly.
    if (value == Word(slider, kSliderWordValue) && value == Word(slider, kSliderWordLastSet))
        return;
    SetWindowWord(slider, kSliderWordValue, static_cast<WORD>(value));
    bool some = value != kSliderNoValue;
    HWND valueLabel = Label(slider, kSliderWordValueLabel);
    HWND captionLabel = Label(slider, kSliderWordCaptionLabel);
    if (valueLabel != 0)
        EnableWindow(valueLabel, some);
    if (captionLabel != 0)
        EnableWindow(captionLabel, some);
    char text[kValueTextLength] = {};
    // The owner writes the text into this buffer. Without a value it is asked with 0 and the
    // labels are disabled; without an owner the value label becomes blank.
    if (HWND owner = Owner(slider))
        SendMessage(owner, kSliderValueText, static_cast<WPARAM>(some ? value : 0), reinterpret_cast<LPARAM>(text));
    // Ends the text within the buffer whatever the owner wrote, so at most 63 characters are
    // shown.
    text[sizeof text - 1] = '\0';
    if (valueLabel != 0)
        SetWindowText(valueLabel, text);
    if (redraw) {
        InvalidateRect(slider, nullptr, FALSE);
        UpdateWindow(slider);
    }
}
