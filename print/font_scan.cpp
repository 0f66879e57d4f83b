// The font and colour scan: its lists, the recorders that the scan's tables
// carry, and the pass itself.
#include "print/font_scan.h"

#include <cstring>
#include <initializer_list>

#include "basalt/dcluster.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/cursors.h"
#include "core/four_char_code.h"
#include "document/font_table.h"
#include "document/object_table.h"
#include "document/system_font_list.h"
#include "print/print_job.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/interface_services_system.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "shapes/kinds/style_registry.h"
#include "shell/app/interface_drawing.h"
#include "text/text_record.h"
#include "text/text_runs.h"
#include "win/user.h"

namespace {

constexpr int32_t kAppGlobalRenderTarget = 227;
constexpr UINT kScanningString = 7070;
constexpr uint16_t kWindowsVersion310 = 778;
constexpr int16_t kFontTypeTrueType = 4;
constexpr int16_t kArrowLabel = 4;
constexpr uint8_t kRunLineEnd = 0x10;
constexpr uint8_t kRunTabLeader = 0x20;
constexpr uint16_t kFamilyItalic = 2;

DCluster* gFonts = nullptr;
DCluster* gColors = nullptr;
PortProcTable* gDefaultPorts = nullptr;
ObjectDrawTable* gDefaultObjects = nullptr;

int32_t Key(int16_t font, int16_t face)
{
    return static_cast<int32_t>(static_cast<uint16_t>(font)) | (static_cast<int32_t>(static_cast<uint16_t>(face)) << 16);
}

int8_t SameKey(signed char* element, intptr_t key)
{
    FontUse use;
    std::memcpy(&use, element, sizeof use);
    return Key(use.font, use.face) == static_cast<int32_t>(key) ? 1 : 0;
}

// Index (1-based) of the element with the key, 0 when none.
int32_t FindUse(int16_t font, int16_t face)
{
    return gFonts->FindItem1(SameKey, Key(font, face));
}

void SetBit(FontUse* use, uint8_t code)
{
    use->characters[(code - 1) / 32] |= 1u << ((code - 1) % 32);
}

void AddBitAt(int32_t index, uint8_t code)
{
    FontUse use;
    if (gFonts->GetObject(index, reinterpret_cast<signed char*>(&use)) != 0)
        return;
    SetBit(&use, code);
    gFonts->SetObject(index, reinterpret_cast<signed char*>(&use));
}

void AddUse(int16_t font, int16_t face, int16_t oblique, uint8_t code)
{
    FontUse use{font, face, oblique, {}};
    SetBit(&use, code);
    gFonts->Add(reinterpret_cast<signed char*>(&use));
}

// Whether a TrueType family has an italic face that is not bold.
bool FamilyHasItalic(const char* family)
{
    DrawPort* port = CurrentPort();
    HDC dc = port && port->dc ? port->dc : 0;
    HDC screen = dc ? 0 : GetDC(0);
    uint16_t answer = 0;
    EnumFontFamilies(dc ? dc : screen, family, FONTFAMILYFUNC, reinterpret_cast<LPARAM>(&answer));
    if (screen)
        ReleaseDC(0, screen);
    return (answer & kFamilyItalic) != 0;
}

// Italic made by slanting: Windows 3.10 or later, an italic face asked for,
// a TrueType family without an italic face of its own.
int16_t NeedsOblique(int16_t font, int16_t face)
{
    if (!(face & 2) || GetWindowsVersion() < kWindowsVersion310)
        return 0;
    unsigned char counted[256] = {};
    if (!GetFontName(font, counted) || counted[0] == 0)
        return 0;
    if (GetFontTypeByName(reinterpret_cast<char*>(counted)) != kFontTypeTrueType)
        return 0;
    char family[256] = {};
    std::memcpy(family, counted + 1, counted[0]);
    return FamilyHasItalic(family) ? 0 : 1;
}

int8_t SameName(signed char* element, intptr_t argument)
{
    const auto* color = reinterpret_cast<const ColorStruct*>(element);
    const auto* name = reinterpret_cast<const uint8_t*>(argument);
    uint8_t length = color->name[0];
    if (length >= kColorNameSize)
        length = kColorNameSize - 1;
    uint8_t wanted = name[0] >= kColorNameSize ? kColorNameSize - 1 : name[0];
    return length == wanted && std::memcmp(color->name + 1, name + 1, length) == 0 ? 1 : 0;
}

void NoteCustomColor(const ColorStruct* color)
{
    ColorStruct copy;
    std::memcpy(&copy, color, sizeof copy);
    if (gColors->FindItem1(SameName, reinterpret_cast<intptr_t>(copy.name)) != 0)
        return;
    gColors->Add(reinterpret_cast<signed char*>(&copy));
}

DrawPort* Port()
{
    return CurrentPort();
}

void NotePen()
{
    DrawPort* port = Port();
    if (!port)
        return;
    PortPattern pen = LoadPortField<PortPattern>(&port->penPattern);
    ColorStruct fore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    NotePatternColors(&pen, &fore, &back);
}

void NoteFill()
{
    DrawPort* port = Port();
    if (!port)
        return;
    PortPattern fill = LoadPortField<PortPattern>(&port->fillPattern);
    ColorStruct fore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    NotePatternColors(&fill, &fore, &back);
}

void NoteShapeColors(int16_t verb)
{
    if (verb & 2)
        NoteFill();
    if (verb & (1 | 8))
        NotePen();
}

bool DimensionLabelAsked()
{
    DrawPort* port = Port();
    return port && port->arrowsOn && (port->arrowEnds & kArrowLabel);
}

// Port slots of the scan.

void ScanTextRun(Fixed, const LongPt*, const LongPt*, int16_t count, const char* text)
{
    DrawPort* port = Port();
    if (!port || !text)
        return;
    for (int16_t i = 0; i < count; ++i)
        NoteCharacter(static_cast<uint8_t>(text[i]), port->textFont, port->textFace);
    NotePen();
}

void ScanStyledRun(int16_t count, const char* text, StyleRunWalker* walker, TextLayoutState* state)
{
    DrawPort* port = Port();
    if (!port || !text || !walker || !walker->style || !state)
        return;
    if (state->drawingFlags & kRunLineEnd)
        return;
    if ((state->drawingFlags & kRunTabLeader) && count <= 1 && (count <= 0 || text[0] == ' '))
        return;
    const TextStyle* style = walker->style;
    for (int16_t i = 0; i < count; ++i)
        NoteCharacter(static_cast<uint8_t>(text[i]), style->font, style->face);
    ColorStruct color;
    if (style->namedColor == 0 || !GetNamedColorEntry(style->namedColor, reinterpret_cast<uint8_t*>(&color))) {
        RGBColor rgb = style->color;
        ColorSpecFromRGB(&rgb, &color);
    }
    StorePortField(&port->foreColor, color);
    port->penPattern.kind = kPatternSolidFore;
    NotePen();
}

void ScanLine(const LongPt* a, const LongPt* b)
{
    SpinBusyCursor();
    if (DimensionLabelAsked() && gDefaultPorts)
        gDefaultPorts->line(a, b);
    NotePen();
}

template <typename... Rest>
void ScanShape(int16_t verb, Rest...)
{
    SpinBusyCursor();
    NoteShapeColors(verb);
}

void ScanArc(int16_t verb, const LongRect* rect, Fixed start, Fixed extent)
{
    SpinBusyCursor();
    if ((verb & 1) && DimensionLabelAsked() && gDefaultPorts)
        gDefaultPorts->arc(1, rect, start, extent);
    NoteShapeColors(verb);
}

// Object-draw slots of the scan.

int32_t ScanTextObject(int16_t verb, int16_t object)
{
    SpinBusyCursor();
    SetAppGlobalShort(kAppGlobalRenderTarget, 1);
    if (gDefaultObjects)
        ObjectDrawSlot(gDefaultObjects, kDrawSlotText)(verb, object);
    SetAppGlobalShort(kAppGlobalRenderTarget, 0);
    return 0;
}

int16_t AttachedTextOf(int16_t object)
{
    const ObjectRecord* record = GetObjectRecord(object);
    return record ? static_cast<int16_t>(record->linked) : 0;
}

int32_t ScanAttachedText(int16_t verb, int16_t object)
{
    SpinBusyCursor();
    if (int16_t text = AttachedTextOf(object))
        DrawObjectByKind(verb, text);
    return 0;
}

int32_t ScanExternalObject(int16_t verb, int16_t object)
{
    SpinBusyCursor();
    if (int16_t text = AttachedTextOf(object)) {
        DrawObjectByKind(verb, text);
        return 0;
    }
    const ObjectRecord* record = GetObjectRecord(object);
    uint32_t tool = record ? record->toolCode : 0;
    // An OLE object's presentation metafile is scanned here (its text through
    // the scan's text slot) once presentations can be rendered.
    if (tool == FourCharCodeOf("MOLE") || tool == FourCharCodeOf("Ill1"))
        return 0;
    if (gDefaultObjects)
        ObjectDrawSlot(gDefaultObjects, kDrawSlotExternal)(verb, object);
    return 0;
}

void InstallScanPortProcs(PortProcTable* t)
{
    t->drawText = ScanTextRun;
    t->drawTextLine = ScanStyledRun;
    t->line = ScanLine;
    t->rect = ScanShape<const LongRect*>;
    t->roundRect = ScanShape<const LongRect*, Fixed, Fixed>;
    t->oval = ScanShape<const LongRect*>;
    t->polygon = ScanShape<const PointBlock*>;
    t->smoothPolygon = ScanShape<const PointBlock*>;
    t->bezierPath = ScanShape<const PointBlock*>;
    t->wedge = ScanShape<const LongRect*, Fixed, Fixed>;
    t->arc = ScanArc;
}

void InstallScanObjectProcs(ObjectDrawTable* t)
{
    ObjectDrawSlot(t, kDrawSlotText) = ScanTextObject;
    for (int slot : {kDrawSlotPixMap, kDrawSlotPicture, kDrawSlotMetafile, kDrawSlotCompositePath})
        ObjectDrawSlot(t, slot) = ScanAttachedText;
    ObjectDrawSlot(t, kDrawSlotExternal) = ScanExternalObject;
    ObjectDrawSlot(t, kDrawSlotAttachedChain) = ObjDrawNoOp;
}

void DisposeLists()
{
    if (gFonts)
        gFonts->Dispose();
    if (gColors)
        gColors->Dispose();
    gFonts = nullptr;
    gColors = nullptr;
}

} // namespace

bool FontScanListsExist()
{
    return gFonts != nullptr;
}

void NoteCharacter(uint8_t code, int16_t font, int16_t face)
{
    if (code == 0 || !gFonts)
        return;
    int16_t key = static_cast<int16_t>(face & 3);
    if (int32_t index = FindUse(font, key)) {
        AddBitAt(index, code);
        FontUse use;
        if (gFonts->GetObject(index, reinterpret_cast<signed char*>(&use)) == 0 && use.oblique) {
            if (int32_t upright = FindUse(font, static_cast<int16_t>(face & 1)))
                AddBitAt(upright, code);
        }
        return;
    }
    int16_t oblique = NeedsOblique(font, key);
    if (oblique) {
        int16_t uprightFace = static_cast<int16_t>(face & 1);
        if (int32_t upright = FindUse(font, uprightFace))
            AddBitAt(upright, code);
        else
            AddUse(font, uprightFace, 0, code);
    }
    AddUse(font, key, oblique, code);
}

void NotePatternColors(const PortPattern* pattern, const ColorStruct* fore, const ColorStruct* back)
{
    if (!gColors || !pattern)
        return;
    int16_t kind = pattern->kind;
    if (fore && (fore->flags & kColorCustom) && ((kind & 1) || !(kind & 2)))
        NoteCustomColor(fore);
    if (back && (back->flags & kColorCustom) && ((kind & 2) || !(kind & 1)))
        NoteCustomColor(back);
}

void ScanDocumentFonts(const LongRect* area)
{
    if (gFonts)
        return;
    gFonts = NewCluster(sizeof(FontUse), 1);
    gColors = NewCluster(sizeof(ColorStruct), 1);
    if (!gFonts || !gColors) {
        DisposeLists();
        return;
    }
    // Two levels of each table: the defaults, whatever overrides were
    // current, and over them the scan's table that draws nothing.
    int portLevels = 0, objectLevels = 0;
    if (SaveNullPortProcs()) {
        ++portLevels;
        CopyDefaultPortProcs(LivePortProcs());
        if (SaveNullPortProcs())
            ++portLevels;
    }
    if (SaveObjectDrawProcs()) {
        ++objectLevels;
        CopyDefaultObjectDrawProcs(LiveObjectDrawProcs());
        if (SaveObjectDrawProcs())
            ++objectLevels;
    }
    if (portLevels == 2 && objectLevels == 2) {
        gDefaultPorts = LivePortProcs()->link;
        gDefaultObjects = LiveObjectDrawProcs()->link;
        InstallScanPortProcs(LivePortProcs());
        InstallScanObjectProcs(LiveObjectDrawProcs());
        char status[254];
        LoadProgramString(kScanningString, status, sizeof status);
        SetPrintStatus(status);
        LiveDrawHooks()->beginSession();
        LongRect copy = area ? *area : LongRect{};
        DrawLayersInRect(area ? &copy : nullptr, 1);
        LiveDrawHooks()->endSession();
        SetPrintStatus("");
    }
    gDefaultPorts = nullptr;
    gDefaultObjects = nullptr;
    for (int level = 0; level < 2; ++level) {
        if (objectLevels > 0) {
            RestoreObjectDrawProcs();
            --objectLevels;
        }
        if (portLevels > 0) {
            RestorePortProcs();
            --portLevels;
        }
    }
}

void FreeFontScanLists()
{
    DisposeLists();
}

void ForEachUsedFont(UsedFontProc proc, void* data)
{
    if (!gFonts || !proc)
        return;
    for (int32_t i = 1; i <= gFonts->GetNumItems(); ++i) {
        FontUse use;
        if (gFonts->GetObject(i, reinterpret_cast<signed char*>(&use)) == 0)
            proc(use.font, use.face, use.oblique, data);
    }
}

void ForEachCustomColor(CustomColorProc proc, void* data)
{
    if (!gColors || !proc)
        return;
    for (int32_t i = 1; i <= gColors->GetNumItems(); ++i) {
        ColorStruct color;
        if (gColors->GetObject(i, reinterpret_cast<signed char*>(&color)) == 0)
            proc(&color, data);
    }
}

int16_t ForEachUsedCharacter(UsedCharacterProc proc, int16_t font, int16_t face, void* data)
{
    if (!gFonts)
        return -1;
    int32_t index = FindUse(font, face);
    FontUse use;
    if (!proc || index == 0 || gFonts->GetObject(index, reinterpret_cast<signed char*>(&use)) != 0)
        return 1;
    for (int code = 1; code <= 255; ++code) {
        if (!(use.characters[(code - 1) / 32] & (1u << ((code - 1) % 32))))
            continue;
        if (proc(static_cast<uint16_t>(code), data))
            return 1;
    }
    return 0;
}

int CALLBACK FONTFAMILYFUNC(const LOGFONT*, const TEXTMETRIC* metrics, int type, LPARAM data)
{
    auto* answer = reinterpret_cast<uint16_t*>(data);
    // Only a TrueType face comes with the flags of the longer record.
    if (!answer || !metrics || !(type & TRUETYPE_FONTTYPE))
        return 1;
    const auto* face = reinterpret_cast<const NEWTEXTMETRIC*>(metrics);
    DWORD flags = face->ntmFlags;
    if ((flags & NTM_BOLD) && (flags & NTM_ITALIC))
        *answer |= 4;
    else if (flags & NTM_BOLD)
        *answer |= 1;
    else if (flags & NTM_ITALIC)
        *answer |= 2;
    return 1;
}

int16_t FontScanNullProc()
{
    return 0;
}
