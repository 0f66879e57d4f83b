// The OLE library's document entries the file commands call. The library is
// reached by export ordinal through its module; an entry it does not export
// (or a library that is not loaded) is skipped and answers 0.
#pragma once

#include <cstdint>

#include "core/services.h"
#include "win/types.h"

// The library's export of that ordinal; null when it is not loaded or has
// no such export.
FARPROC OleLibraryProc(int ordinal);

int16_t OleRegisterClientDoc(const char* path);
int16_t OleRegisterServerDoc(const char* path);
void OleLoadAllObjects();
void OleDirty();
void OleEndEmbedded();
void OleCloseCompoundDocument();
void OleRenderAllFormats();
void OleSaveClientDoc(int16_t newName);
void OleSaveServerDoc(int16_t newName);
int16_t OleDocClosedByClient();

// The library's thumbnail of the active document: a packed DIB in global
// memory that the caller frees, or 0 (also without the library).
HGLOBAL OleGetThumbnail();

// The library's first call, made again once the frame window exists.
void OleInitCore(ServiceEntry serviceEntry);
// The library's set-up at start: answers the show command to use.
int OleInitStuff(const char* commandLine, int showCommand);
// Frees the library's client tables when the frame closes.
void OleEndClient();
// Makes the live OLE object of a placed or pasted OLE drawing object.
void OleLoadObject(int16_t object);
// Edit > Insert Object: 1 when an object was made.
int16_t OleInsertObject();
// Edit > Object: opens the selected OLE object with the verb.
void OleActivateObject(int16_t verb);
// 1 when the document holds linked OLE objects.
int16_t OleLinkObjectsInDoc();
// Edit > Links.
void OleLinksDialog();
// Files dropped on a document window become packaged objects there.
void OleObjCreateWrap(HANDLE drop);
// The Object item's text for the OLE object: its verb and class name (at
// most 319 characters); empty without the library.
void OleClassName(char* out, int16_t object);
// Lets the library label its verb item of the Edit menu.
void OleEnableVerbMenuItem(HMENU menu);
// Frees the library's registration-database file filter (after the loop).
void OleRegTerm();
// The library's handle of the client document it registered last, and the
// one made current on a document's activation; 0 = none.
int32_t OleGetClientDocHandle();
void OleSetClientDoc(int32_t handle);

// The native block of `object`'s tree (selectionOnly 1) or of the visible
// layers (0): a handle, or 0xFFFF on failure (also without the library).
uint16_t OleGetNative(int16_t selectionOnly, int16_t object);
// Rebuilds a native block's objects into `container`: 1, or 0 on failure.
int32_t OlePutNative(uint32_t handle, int16_t container);

// The text scrap (types 'TEXT', 'styl', 'dtyl'): puts an item, 0 done and 1
// failed (also without the library); gets one into *destination, answering
// its length or -1.
int32_t OlePutScrap(int32_t length, uint32_t type, const void* data);
int32_t OleGetScrap(uint32_t* destination, uint32_t type);
