#include "shell/frame/clipboard_commands.h"

#include "core/app_globals.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shell/frame/menu_dispatch.h"
#include "shell/frame/menu_numbers.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// Export ordinals of the OLE and clipboard library.
constexpr int kClipboardDataExists = 11;
constexpr int kPasteSpecial = 12;
constexpr int kPasteClipboard = 13;
constexpr int kPaintClipboard = 15;
constexpr int kRenderClipboardFormat = 16;
constexpr int kCopyMRSNative = 18;
constexpr int kCopyColors = 19;
constexpr int kCopyGuides = 20;

// The output scale of the picture formats a copy renders (0, 2, 4 or 8).
constexpr int32_t kVarCopyScale = 279;

template <typename Proc>
Proc ClipboardEntry(int ordinal)
{
    HMODULE library = GetModuleHandle("MRSOLE");
    if (library == 0)
        return nullptr;
    FARPROC proc = GetProcAddress(library, MAKEINTRESOURCE(ordinal));
    return proc != nullptr ? WinplatProcCast<Proc>(proc) : nullptr;
}

typedef int16_t (*TwoShortProc)(int16_t, int16_t);
typedef int16_t (*OneShortProc)(int16_t);
typedef int16_t (*NoArgumentProc)();
typedef void (*VoidProc)();
typedef void (*PaintProc)(HANDLE);

void CallVoid(int ordinal)
{
    if (VoidProc proc = ClipboardEntry<VoidProc>(ordinal))
        proc();
}

void CopyAtScale(int16_t scale)
{
    SetAppGlobalShort(kVarCopyScale, scale);
    if (TwoShortProc proc = ClipboardEntry<TwoShortProc>(kCopyMRSNative))
        proc(0, 0);
}

} // namespace

void CutOrCopyCommand(int16_t cut, int16_t variant)
{
    SetAppGlobalShort(kVarCopyScale, 0);
    if (TwoShortProc proc = ClipboardEntry<TwoShortProc>(kCopyMRSNative))
        proc(cut, variant);
}

void PasteCommand(int16_t order, int16_t variant)
{
    if (order == 0)
        ReturnToObjectSelection();
    if (TwoShortProc proc = ClipboardEntry<TwoShortProc>(kPasteClipboard))
        proc(order, variant);
}

void PasteSpecialCommand(int16_t variant)
{
    if (OneShortProc proc = ClipboardEntry<OneShortProc>(kPasteSpecial))
        proc(variant);
}

void DoEditSpecialCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    switch (MenuCommandId(kMenuEditSpecial, item)) {
    case 1025:
        PasteCommand(1, PasteVariantFromMenuText());
        break;
    case 1026:
        PasteCommand(2, PasteVariantFromMenuText());
        break;
    case 1027:
        PasteCommand(3, PasteVariantFromMenuText());
        break;
    case 1029:
        CopyAtScale(2);
        break;
    case 1030:
        CopyAtScale(4);
        break;
    case 1031:
        CopyAtScale(8);
        break;
    case 1033:
        CallVoid(kCopyGuides);
        break;
    case 1035:
        CallVoid(kCopyColors);
        break;
    default:
        break;
    }
}

int16_t OleClipboardDataExists()
{
    NoArgumentProc proc = ClipboardEntry<NoArgumentProc>(kClipboardDataExists);
    return proc != nullptr ? proc() : 0;
}

int16_t OleRenderClipboardFormat(int16_t format)
{
    OneShortProc proc = ClipboardEntry<OneShortProc>(kRenderClipboardFormat);
    return proc != nullptr ? proc(format) : 0;
}

void OlePaintClipboard(HANDLE paintStruct)
{
    if (PaintProc proc = ClipboardEntry<PaintProc>(kPaintClipboard))
        proc(paintStruct);
}
