// The Colors palette procedure: the current colour set as swatch cells, the
// colour boxes and where a chosen colour goes.
#include <cstring>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/selection.h"
#include "paint/paint_mode.h"
#include "paint/paint_object_kind.h"
#include "document/undo_record.h"
#include "render/color_brush.h"
#include "render/interface_services_system.h"
#include "shapes/kinds/object_styles.h"
#include "shapes/kinds/style_registry.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/color_sets.h"
#include "shell/palettes/colors_palette.h"
#include "text/attribute_changes.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_selection.h"
#include "text/text_styles.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Gives the palette and its boxes one way to read and set a colour that may live in a box's own
// record, in the selected objects or edited text, or in the current foreground and background
// colours. GetColorPopupValue and SetColorPopupValue choose between these places, trying the box's
// own record first. ColorsPaletteProc turns palette messages into those two calls and maps cell n
// to entry n - 1 of the current set. Changes to the document go through ApplyColorToSelection,
// which hands the colour to ApplyToSelection in application globals.
constexpr uint16_t kColorsWindowFlags = 1045;
constexpr UINT kColorsTitle = 124;
constexpr int32_t kColorsPaletteId = 260;
constexpr uint16_t kShowNames = 0x10;
constexpr int16_t kForegroundBox = 1;

// The window record is given a pointer to this buffer, so it has to outlive the message; each new
// fill overwrites it.
char gColorsTitle[64];



// No box counts as the foreground one, so a palette linked to nothing works on the foreground
// colour.
bool IsForegroundBox(HWND box)
{
    return box == 0 || GetWindowWord(box, GWW_ID) == static_cast<WORD>(kForegroundBox);
}

bool NamesShown(const ColorSet* set)
{
    return set != nullptr && (set->flags & kShowNames) != 0;
}

// "Colors: " and the set's name after its last backslash.
void MakeTitle()
{
    LoadProgramString(kColorsTitle, gColorsTitle, sizeof gColorsTitle);
    const ColorSet* set = GetCurrentColorSet();
    if (set == nullptr)
        return;
    // The first byte of the name is its length; it is limited so that a bad value cannot lead the
    // scan past the field.
    size_t length = set->name[0] < kColorSetNameMaxLength ? set->name[0] : kColorSetNameMaxLength;
    const char* name = reinterpret_cast<const char*>(set->name + 1);
    size_t from = 0;
    // Leaves from just after the last backslash: for "SETS\RED", length 8, the backslash is at 4,
    // from is 5 and three characters are taken.
    for (size_t i = 0; i < length; ++i)
        if (name[i] == '\\')
            from = i + 1;
    size_t used = strlen(gColorsTitle);
    // One byte is kept for the terminator, and a name that does not fit in the rest is cut.
    size_t room = sizeof gColorsTitle - 1 - used;
    size_t take = length - from < room ? length - from : room;
    memcpy(gColorsTitle + used, name + from, take);
    gColorsTitle[used + take] = '\0';
}

int16_t CellOfColor(const ColorStruct* color)
{
    const ColorSet* set = GetCurrentColorSet();
    if (color == nullptr || set == nullptr)
        return 0;
    // The index counts from 0 and cells from 1, so an index of -1 becomes 0, meaning no cell.
    return static_cast<int16_t>(FindColorSetEntry(color, set, NamesShown(set) ? 1 : 0) + 1);
}

bool EditingText()
{
    // Both are tested, as later calls use the text record directly.
    return TEEditedObject() != -1 && TEGlobalRecord() != 0;
}

// The colour of the edited text's selection when it is one colour.
int16_t GetEditedTextColor(ColorStruct* out)
{
    int16_t mode = kModeColor;
    uint8_t style[12];
    // A selection without one colour ends here, with the output left untouched.
    if (TEGetSelectionColor(&mode, style, TEGlobalRecord()) == 0)
        return 0;
    RGBColor rgb;
    // The colour sits six bytes into the raw style bytes; memcpy is used because a byte array
    // promises no alignment for it.
    memcpy(&rgb, style + 6, sizeof rgb);
    ColorSpecFromRGB(&rgb, out);
    return 1;
}

// Used both for drawing a cell and for reporting its rectangle, so the two stay the same size, one
// pixel larger on each side than the default.
RECT Grown(const RECT& rect)
{
    return RECT{static_cast<int16_t>(rect.left - 1), static_cast<int16_t>(rect.top - 1),
                static_cast<int16_t>(rect.right + 1), static_cast<int16_t>(rect.bottom + 1)};
}

}  // namespace

// Returns 0 when there is no one colour to give, which callers must expect. A box with its own
// record answers from that and never looks at the document.
int16_t GetColorPopupValue(HWND box, int16_t fromSelection, ColorStruct* out)
{
    if (out == nullptr)
        return 0;
    if (const auto* own = static_cast<const ColorStruct*>(GetPopupBoxData(box))) {
        memcpy(out, own, sizeof *out);
        return 1;
    }
    bool fore = IsForegroundBox(box);
    // With fromSelection 0 the current colour is returned even while objects are selected.
    if (!fromSelection || !AnyObjectSelected()) {
        GetCurrentColorSpec(fore ? 1 : 0, out);
        return 1;
    }
    // Several selected objects are not compared with one another; they count as having no single
    // colour.
    if (CountSelected() != 1)
        return 0;
    // Text carries a foreground colour only here, so the background box falls through to the
    // object being edited.
    if (fore && EditingText())
        return GetEditedTextColor(out);
    int16_t object = GetSelectedObject(0);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    return fore ? GetObjectForeColorSpec(object, bytes) : GetObjectBackColorSpec(object, bytes);
}

namespace {

constexpr int32_t kVarAttributeColor = 155;
constexpr int32_t kVarCurrentColorPair = 160;
constexpr int16_t kArrowTool = 1;
constexpr uint16_t kPlainColorFlags = 0x8000;

// The edited text's selection takes a plain colour (edit command 8).
void SetEditedTextColor(const RGBColor& rgb)
{
    // Starts from the attributes in force and changes just the colour, so the whole set can be
    // handed on.
    TextAttributeSet attributes = CurrentTextAttributes();
    attributes.color = rgb;
    TextEditCommand(8, reinterpret_cast<TextAttributes*>(&attributes));
}

// The edited text's selection takes a named colour: its style names the
// colour so that the text follows later edits of it.
void SetEditedTextNamedColor(const RGBColor& rgb, int32_t named)
{
    Handle record = TEGlobalRecord();
    // The undo record is opened before the style changes, so that it can take in the earlier
    // state.
    BeginUndo(kUndoTextStyle);
    TEHideSelection(record);
    TextStyle style{};
    style.color = rgb;
    style.namedColor = static_cast<int16_t>(named);
    TESetStyle(kModeColor, &style, 1, &record);
}

// A plain colour is written into the objects themselves (codes 8 and 9); a
// named one goes through a colour pair holding only the box's half (code 12).
// While a text is edited the foreground colour also goes to its selection.
void ApplyColorToSelection(bool fore, bool editing, const ColorStruct* color)
{
    // Both conditions must hold: a colour with a name, or with other flags, goes the named way
    // below.
    if (color->flags == kPlainColorFlags && color->name[0] == 0) {
        // ApplyToSelection receives just a code, so the colour must be in this global before the
        // call.
        std::memcpy(AppGlobalAddress(kVarAttributeColor), &color->rgb, sizeof color->rgb);
        if (editing)
            SetEditedTextColor(color->rgb);
        ApplyToSelection(fore ? kAttributeForeColor : kAttributeBackColor);
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(color);
    // The current pair is borrowed for the length of the call and put back at the end, so
    // colouring a selection does not change the colours for new objects.
    int16_t saved = GetAppGlobalShort(kVarCurrentColorPair);
    int32_t pair = RegisterColorPair(fore ? bytes : nullptr, fore ? nullptr : bytes);
    ColorPair entry{};
    // Stays 0 if the pair cannot be registered or looked up. Edited text then takes the plain
    // colour, and the selected objects are left alone.
    int32_t named = pair != 0 && GetColorPairEntry(pair, &entry) ? (fore ? entry.fore : entry.back) : 0;
    if (editing) {
        if (named != 0)
            SetEditedTextNamedColor(color->rgb, named);
        else
            SetEditedTextColor(color->rgb);
    }
    if (named != 0) {
        SetAppGlobalShort(kVarCurrentColorPair, static_cast<int16_t>(pair));
        ApplyToSelection(kAttributeColorPair);
    }
    SetAppGlobalShort(kVarCurrentColorPair, saved);
}

} // namespace

// The counterpart of GetColorPopupValue. A box with its own record is updated and notified and the
// document is not touched; otherwise the colour goes to the selection or becomes the current one.
void SetColorPopupValue(HWND box, int16_t, const ColorStruct* color)
{
    if (color == nullptr)
        return;
    if (auto* own = static_cast<ColorStruct*>(GetPopupBoxData(box))) {
        memcpy(own, color, sizeof *own);
        NotifyPopupBoxChanged(box);
        return;
    }
    bool fore = IsForegroundBox(box);
    bool editing = fore && EditingText();
    // A lone paint object chosen with a tool other than the arrow is about
    // to be painted: the colour is the painting colour, not the object's.
    DocumentState& doc = TheDocumentState();
    // The mode may be switched for the rest of this function and is restored on the last line, so
    // a return added in between would leave the document in paint editing mode.
    const int16_t mode = doc.mode;
    const bool selected = AnyObjectSelected();
    if (mode != kPaintEditingMode && selected && CountSelected() == 1 && IsPaintObject(GetSelectedObject(0)) != 0
        && doc.toolNumber != kArrowTool)
        doc.mode = kPaintEditingMode;
    // Paint editing sets the current colour in spite of a selection. Edited text takes the first
    // branch whatever the mode.
    if ((selected && doc.mode != kPaintEditingMode) || editing) {
        ApplyColorToSelection(fore, editing, color);
    } else {
        SetCurrentColorSpec(fore ? 1 : 0, color);
        if (box != 0)
            InvalidateRect(box, nullptr, FALSE);
    }
    doc.mode = mode;
}

LRESULT ColorsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Meaningful for the cell messages only; kPaletteDrawBoxValue carries a DC in the same
    // parameter.
    int16_t cell = static_cast<int16_t>(wParam);
    const ColorSet* set = GetCurrentColorSet();
    switch (message) {
    case kPaletteFillRecord: {
        // The default fills the record first, and the assignments below then replace the fields
        // that differ.
        DefPaletteProc(window, message, wParam, lParam);
        auto* record = reinterpret_cast<FloatWindowRecord*>(lParam);
        if (record != nullptr) {
            MakeTitle();
            record->flags = kColorsWindowFlags;
            record->title = gColorsTitle;
            record->paletteId = kColorsPaletteId;
            record->minWidth = 70;
        }
        return 0;
    }
    case kPaletteDescribe: {
        auto* layout = reinterpret_cast<PaletteLayout*>(lParam);
        int16_t count = set != nullptr ? static_cast<int16_t>(set->count) : 0;
        if (layout == nullptr)
            return 0;
        // A set that shows names gets fewer and larger cells, 176 and 22 in place of 11 and 11.
        // Without a set the count is 0.
        if (NamesShown(set))
            *layout = PaletteLayout{0x215, count, 1, 8, 176, 22, 1};
        else
            *layout = PaletteLayout{0x215, count, 16, 16, 11, 11, 1};
        return 0;
    }
    case kPaletteDrawCell: {
        const auto* inner = reinterpret_cast<const RECT*>(lParam);
        HDC dc = GetDC(window);
        if (dc != 0 && inner != nullptr) {
            RECT rect = Grown(*inner);
            ColorStruct color{};
            // Cells past the set's end are painted white, which clears what a longer set may have
            // left there.
            if (set != nullptr && cell >= 1 && cell <= set->count &&
                GetColorSetEntry(set, cell - 1, &color, NamesShown(set) ? 1 : 0) != 0)
                DrawColorSwatch(dc, &rect, &color);
            else
                FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        ReleaseDC(window, dc);
        return 0;
    }
    case kPaletteCellRect: {
        LRESULT visible = DefPaletteProc(window, message, wParam, lParam);
        if (auto* rect = reinterpret_cast<RECT*>(lParam); visible && rect != nullptr)
            *rect = Grown(*rect);
        return visible;
    }
    case kPaletteGetValue: {
        ColorStruct color{};
        // No single colour gives 0, so no cell stands for the value.
        if (!GetColorPopupValue(PaletteValueBox(window), 1, &color))
            return 0;
        return CellOfColor(&color);
    }
    case kPaletteSetValue: {
        ColorStruct color{};
        if (set != nullptr && cell >= 1 && GetColorSetEntry(set, cell - 1, &color, 1) != 0)
            SetColorPopupValue(PaletteValueBox(window), 0, &color);
        // The mark moves even if the cell had no entry and no colour was set.
        return DefPaletteProc(window, kPaletteMoveMark, wParam, 0);
    }
    case kPaletteRefresh:
        // Dropped before the refresh, so that cells are not drawn from what was cached for earlier
        // colours.
        FreePaletteDrawCache();
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteDrawBoxValue: {
        HDC dc = static_cast<HDC>(wParam);
        const auto* rect = reinterpret_cast<const RECT*>(lParam);
        ColorStruct color{};
        // In this message and the two variable ones below, window is the colour box itself, not
        // the palette, and so it is passed as the box.
        if (dc != 0 && rect != nullptr && GetColorPopupValue(window, 0, &color)) {
            HBRUSH brush = CreateColorBrush(color.rgb);
            if (brush != 0) {
                FillRect(dc, rect, brush);
                DeleteObject(brush);
            }
        }
        return DefPaletteProc(window, message, wParam, lParam);
    }
    case kPaletteReadVariable: {
        auto* out = reinterpret_cast<ColorStruct*>(lParam);
        return out != nullptr ? GetColorPopupValue(window, 1, out) : 0;
    }
    case kPaletteWriteVariable:
        SetColorPopupValue(window, 0, reinterpret_cast<const ColorStruct*>(lParam));
        return 1;
    case kPaletteVariableToCell:
        return CellOfColor(reinterpret_cast<const ColorStruct*>(lParam));
    case kPaletteCellToVariable:
        // The protocol's 16-bit variable cannot hold a colour: the value is
        // set through kPaletteSetValue above.
        return set != nullptr && cell >= 1 && cell <= set->count ? 1 : 0;
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

// The new box runs ColorsPaletteProc too, so its value messages end up in GetColorPopupValue and
// SetColorPopupValue.
HWND ReplaceWithColorPopup(HWND dialog, int16_t id, int16_t focusSibling, ColorStruct* value)
{
    return ReplaceWithPopupBox(ColorsPaletteProc, dialog, id, focusSibling, value);
}
