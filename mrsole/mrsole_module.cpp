// mrsole's ordinal table; the clipboard and OLE exports come with the library.
// Its resource directory is compiled from mrsole.rc.
#include "mrsole/clipboard_copy.h"
#include "mrsole/clipboard_paste.h"
#include "mrsole/clipboard_render.h"
#include "mrsole/mole_tool.h"
#include "mrsole/native_data.h"
#include "mrsole/paste_special.h"
#include "mrsole/presentation.h"
#include "mrsole/ole_core.h"
#include "mrsole/ole_objects.h"
#include "mrsole/ole_setup.h"
#include "mrsole/owner_display.h"
#include "mrsole/scrap.h"
#include "win/module.h"

WINPLAT_EXPORTS("MRSOLE",
    WINPLAT_EXPORT(1, mrsole::_toolmain),
    WINPLAT_EXPORT(8, mrsole::_ActivateOLEObject),
    WINPLAT_EXPORT(9, mrsole::_EnableVerbMenuItem),
    WINPLAT_EXPORT(10, mrsole::_LinkObjectsInDoc),
    WINPLAT_EXPORT(11, mrsole::_ClipboardDataExists),
    WINPLAT_EXPORT(12, mrsole::_PasteSpecial),
    WINPLAT_EXPORT(13, mrsole::_PasteClipboard),
    WINPLAT_EXPORT(15, mrsole::_PaintClipboard),
    WINPLAT_EXPORT(16, mrsole::_RenderClipboardFormat),
    WINPLAT_EXPORT(17, mrsole::_RenderAllFormats),
    WINPLAT_EXPORT(18, mrsole::_CopyMRSNative),
    WINPLAT_EXPORT(19, mrsole::_CopyColors),
    WINPLAT_EXPORT(20, mrsole::_CopyGuides),
    WINPLAT_EXPORT(22, mrsole::_InitOLEStuff),
    WINPLAT_EXPORT(25, mrsole::_SetClientDoc),
    WINPLAT_EXPORT(33, mrsole::_GetClientDocHandle),
    WINPLAT_EXPORT(35, mrsole::_InitOleCore),
    WINPLAT_EXPORT(45, mrsole::_GetThumbnail),
    WINPLAT_EXPORT(48, mrsole::_GetMF),
    WINPLAT_EXPORT(49, mrsole::_PutNative),
    WINPLAT_EXPORT(50, mrsole::_GetNative),
    WINPLAT_EXPORT(86, mrsole::_EndClient),
    WINPLAT_EXPORT(89, mrsole::_CloseCompoundDocument),
    WINPLAT_EXPORT(90, mrsole::_SaveClientDoc),
    WINPLAT_EXPORT(91, mrsole::_RegisterClientDoc),
    WINPLAT_EXPORT(92, mrsole::_LoadOLEObject),
    WINPLAT_EXPORT(93, mrsole::_LoadAllOLEObjects),
    WINPLAT_EXPORT(101, mrsole::ObjCreate),
    WINPLAT_EXPORT(120, mrsole::_PutScrap),
    WINPLAT_EXPORT(121, mrsole::_GetScrap));
