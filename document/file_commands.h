// The document life cycle behind the File menu and the start-up: New (empty or
// from the preferences document), Open, open by path, Revert, Save and Save
// As (native or through an export tool, with a backup), Close and Close All
// with their prompts; the accessors of the document-window table, the
// window caption and the pending alert of the open paths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

// Results of the commands.
constexpr int16_t kFileCommandDone = 0;
constexpr int16_t kFileCommandFailed = 1;

// Service 246: a new empty document in a new window, titled "NEW_" and a
// number when `numbered`. 0 ok, 1 failed (the box or alert said why).
int16_t NewDocument(int16_t numbered);
// A new document from the preferences document WIN.INI [Mardel] PrefFile
// names, else an empty one. 0 ok, 1 failed.
int16_t NewDocumentFromPrefs();
// File > Open: the dialog, then a native read or an import. The change
// counter the document got, or 0 / a negative answer when nothing opened.
int16_t OpenDocumentCommand();
// Opens `path` (the command line, a second start): into the active document
// when `keep`, else into a new one; untitled when `asPrefs`. 0 ok.
int16_t OpenDocumentByPath(const char* path, int16_t keep, int16_t asPrefs);
// File > Revert: asks, then reads the file again. 0 when nothing was done.
int16_t RevertDocumentCommand();
// Service 282: File > Save (0) or Save As (1). 0 saved, 1 not saved.
int16_t SaveDocumentCommand(int16_t saveAs);
// File > Save while an embedded document is edited: 0 done, 1 no entry.
int16_t UpdateEmbeddedDocument();
// WM_CLOSE of a document window: asks to save a changed document, then frees
// it and removes its entry. 0 closed, 1 cancelled (the window stays).
int16_t CloseDocumentWindow(HWND window);
// Closes every document window; 1 when a close was cancelled.
int16_t CloseAllDocuments();
// Asks for the preferences document and stores the answer in WIN.INI
// [Mardel] PrefFile (Cancel removes it).
void ChoosePrefsFile();
// The hook of that dialog: the question under the type list, "No Prefs" on
// Cancel, and the preview of the selected file.
UINT FILEOPENHOOKPROC2(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Tool import and export of an open file.
constexpr int16_t kImportRefused = -2;
constexpr int16_t kImportNone = -1;
constexpr int16_t kExportBuiltIn = -1;
int16_t ImportWithTool(const char* path, int16_t file, int16_t type, int16_t flag);
int32_t ExportWithTool(const char* path, int16_t file, int16_t type);

// Document-window table accessors.
// Service 285: the path cut to the 64 bytes a caller's buffer holds.
void GetDocPathAt(char* out, int16_t index);
// The whole path into `size` bytes.
void CopyDocPathAt(char* out, size_t size, int16_t index);
void SetDocPathAt(const char* path, int16_t index);
HWND GetDocWindowAt(int16_t index);                            // service 286
uint32_t GetDocWindowOleDoc(HWND window);                      // service 287
HWND FindDocWindowByOleDoc(uint32_t oleDocument);              // service 461
int16_t IsEmbeddedDocWindow(HWND window);                      // service 308
int16_t IsDocumentPathOpen(const char* path);
int16_t AskOpenDuplicateDocument();

// The active window's caption: type name + " : " + name, or type name +
// " Copy : " + name for a duplicate copy.
void SetDocumentTitle(const char* name, int16_t copy, const char* typeName);
void RegisterUntitledOleDoc();
// 1 when a directory search finds the file.
int16_t FileExists(const char* path);

// Type lists: the index of the first open (save) type with the extension (a
// leading "." is skipped), else the count; and the type of the other list
// with the same extension (the save type of "mrs" when there is none).
int16_t FindImportTypeByExtension(const char* extension);
int16_t FindExportTypeByExtension(const char* extension);
void MapOpenTypeToSaveType(int32_t* index);
void MapSaveTypeToOpenType(int32_t* index);
// The comma-separated filter lists of the dialogs: every type's name and
// pattern, Open adding "All Files". The handle is the caller's; 0 when the
// lists are missing or memory is short.
Handle BuildOpenFilterList();
Handle BuildSaveFilterList();

// One alert kept by the open paths and shown once at the end of a failed
// command.
void SetPendingFileAlert(const char* text, int32_t error, int32_t location);
void SetPendingFileAlertString(unsigned id, int32_t error);
void ShowPendingFileAlert();
void ClearPendingFileAlert();
int16_t FileAlertPending();

// The last open type (-1 at first), which the next Open preselects.
int32_t LastOpenType();
// The reuse flag: the next Open may read into the one empty document.
int16_t ReuseDocumentFlag();
void SetReuseDocumentFlag(int16_t flag);
