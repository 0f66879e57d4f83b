/*
 * Creates, opens, reverts, saves and closes documents, working on one active block of document
 * state that is swapped in and out of the windows. To bring in a further document, the active
 * block is first saved into its window, then a blank one is prepared, filled from a file natively
 * or through an import tool, and given a window and title. When a step fails, the half-made
 * document is disposed of and the earlier one, or a blank one, takes its place. The change count
 * left behind steers later commands: whether Save writes at once or shows its dialog, and whether
 * Close asks.
 */
#include "document/file_commands.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/active_document.h"
#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/file_calls.h"
#include "core/memory.h"
#include "core/tool_file_types.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands_internal.h"
#include "document/file_commands_ole.h"
#include "document/file_dialogs.h"
#include "document/file_replacement.h"
#include "document/layer_lists.h"
#include "document/layer_transfer.h"
#include "document/object_bookkeeping.h"
#include "document/native_reader.h"
#include "document/native_writer.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "paint/paint_mode.h"
#include "paint/screen_palette.h"
#include "print/page_grid.h"
#include "print/ps_setup_dialog.h"
#include "render/bit_cache.h"
#include "render/interface_services_system.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "shell/palettes/pattern_brushes.h"
#include "text/text_edit.h"
#include "win/dos.h"
#include "win/file.h"
#include "win/profile.h"
#include "win/user.h"

namespace {

// Slots of the numbered program globals, read and written through GetAppGlobalShort and
// SetAppGlobalShort.
constexpr int32_t kVar244 = 244;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr int32_t kVarNextWindowStyle = 267;
constexpr int32_t kVarNewDocumentCounter = 268;
constexpr int32_t kVarEmbedded = 270;

constexpr UINT kWriteFailedString = 7004;
constexpr UINT kMaximumDocumentsString = 7006;
constexpr UINT kOpenFailedString = 7008;
constexpr UINT kNativeOpenFailedString = 7009;
constexpr UINT kDiscardChangesString = 7011;
constexpr UINT kFileNotFoundString = 7012;
constexpr UINT kPrefsOpenFailedString = 7016;
constexpr UINT kNewFailedString = 7017;
constexpr UINT kUpdateString = 7018;
constexpr UINT kQuestionEndString = 7019;
constexpr UINT kSaveChangesString = 7020;
constexpr UINT kNewNameString = 7022;
constexpr UINT kPrefsTypeName = 7023;
constexpr UINT kSaveFailedString = 7033;
constexpr UINT kDocumentWriteFailedString = 7034;
constexpr UINT kCannotReadString = 7043;
constexpr UINT kToolFileString = 7064;
constexpr UINT kCommandLineFailedString = 3561;
constexpr UINT kNameWildcardString = 7026;

// Error numbers that go with a message string into the pending alert or AlertWithText.
constexpr int32_t kErrorNoMemory = -108;
constexpr int32_t kErrorOpen = -114;
constexpr int32_t kErrorImport = -110;
constexpr int32_t kErrorWrite = -33;
constexpr int32_t kErrorCreate = -115;
constexpr int32_t kErrorNotFound = -193;

constexpr int kPrefFileBytes = 257;
// Characters of an embedded document's caption quoted in the close question; a longer caption is
// cut.
constexpr size_t kCaptionWordLimit = 80;

// The one active block. Loading another document's state replaces its contents, so a value needed
// across a switch must be copied out first, as Revert does with the file path.
DocumentState& Doc()
{
    return TheDocumentState();
}

// The count carries two facts. At 2 or more Close may ask about changes, and an even value sends
// Save to its dialog. A native read or save leaves 1, a new or imported document starts at 0, and
// an export through a tool leaves 2.
int16_t ChangeCount()
{
    return Doc().changeCount;
}

void SetChangeCount(int16_t count)
{
    Doc().changeCount = count;
}

// Tests for room for one more window, so it must run before the new document is counted: with the
// limit already open, the sum is one over and the user is told. Callers give up without a further
// alert.
bool MaximumDocumentsReached()
{
    if (OpenDocumentCount() + 1 <= kMaxDocumentWindows)
        return false;
    char text[128];
    char caption[64];
    LoadProgramString(kMaximumDocumentsString, text, sizeof text);
    LoadProgramString(kProgramNameString, caption, sizeof caption);
    MessageBox(FrameWindow(), text, caption, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

int AskFromStrings(HWND owner, const char* text, UINT type)
{
    char caption[64];
    LoadProgramString(kProgramNameString, caption, sizeof caption);
    return MessageBox(owner, text, caption, type);
}

void ProgramName(char* out, int size)
{
    LoadProgramString(kProgramNameString, out, size);
}

// The next untitled name, "NEW_" and the counter (which moves on).
void NextUntitledName(char* out, size_t size)
{
    char prefix[16];
    LoadProgramString(kNewNameString, prefix, sizeof prefix);
    // Untitled documents count from 1.
    int16_t counter = GetAppGlobalShort(kVarNewDocumentCounter);
    // A stored 0 gives the name number 1 and leaves 2 for the next document; a stored 5 gives 5
    // and leaves 6.
    if (counter < 1)
        counter = 1;
    SetAppGlobalShort(kVarNewDocumentCounter, static_cast<int16_t>(counter + 1));
    snprintf(out, size, "%s%d", prefix, counter);
}

// Must run before PrepareNewDocument, which clears the active block; with no active window there
// is nothing to save.
void SaveActiveState()
{
    if (HWND active = GetActiveDocWindow())
        SaveDocumentState(active);
}

// A new document's state in the active block: 0, or 1 when the storage could
// not be made (the half-made state is still there for disposal).
int16_t PrepareNewDocument()
{
    ClearDocumentGlobals();
    if (InitDocumentDefaults(kMakeNewStorage) != 0)
        return 1;
    PageGeometry page{};
    SetDefaultPage(&page);
    StoreActivePageGeometry(page);
    // No file type yet. Because -1 differs from the native type's index, the first Save shows the
    // dialog.
    Doc().fileTypeIndex = -1;
    LoadPatternTable();
    return 0;
}

// The half-made or half-read document goes; the previous active document,
// whose state was saved into its window, comes back.
void DropNewDocument(HWND previous)
{
    // Disposal comes first, while the block still describes the unwanted document; loading the
    // previous state would overwrite the only record of what to free.
    DisposeDocumentData(0);
    if (previous != 0)
        LoadDocumentState(previous);
}

HWND CreateWindowForDocument()
{
    HWND window = CreateDocumentWindow();
    // The style request serves one window only, and is reset even when the window could not be
    // made, so that it cannot carry over to a later document.
    SetAppGlobalShort(kVarNextWindowStyle, 0);
    // A new or read document takes its page from its printer set-up.
    if (window != 0)
        SetupDocumentPage(window);
    return window;
}

// The interface follows the active document: palette, scroll bars, window.
void RefreshInterface()
{
    HWND window = GetActiveDocWindow();
    // This part runs even with no document window; the scroll bars and repaint need one.
    RefreshForActiveDocument();
    if (window == 0)
        return;
    UpdateDocumentScrollBars(window);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

// The type's name serves as the last part of the window title. An index outside the save list,
// such as the -1 of an untyped document, gives the program's name instead.
void SaveTypeName(int32_t index, char* out, size_t size)
{
    FileTypeEntry entry;
    if (index >= 0 && index < SaveTypeCount()
        && GetFileTypeEntry(SaveTypeList(), SaveTypeCount(), static_cast<int16_t>(index), &entry)) {
        // The name is handled as a C string from here on, so its last byte is forced to zero,
        // which costs a name that fills the field its final character.
        entry.name[sizeof entry.name - 1] = '\0';
        snprintf(out, size, "%s", entry.name);
        return;
    }
    ProgramName(out, static_cast<int>(size));
}

// The index of the first type of `list` named like the program ("Mardel"), -1 none.
int16_t FindNativeType(Handle list, int16_t count)
{
    char native[64];
    ProgramName(native, sizeof native);
    for (int16_t i = 0; i < count; ++i) {
        FileTypeEntry entry;
        if (!GetFileTypeEntry(list, count, i, &entry))
            break;
        entry.name[sizeof entry.name - 1] = '\0';
        if (strcmp(entry.name, native) == 0)
            return i;
    }
    return -1;
}

// The extension is given without its dot and compared without regard to case: "mrt" matches a path
// ending in ".MRT", while a path with no extension matches nothing.
bool ExtensionIs(const char* path, const char* extension)
{
    DosPathParts parts;
    SplitDosPath(path, &parts);
    return parts.extension[0] == '.' && strcasecmp(parts.extension + 1, extension) == 0;
}

// The last word of the active window's caption: what follows the last blank
// or backslash.
void CaptionLastWord(HWND window, char* out, size_t size)
{
    char caption[kDocumentPathBytes + 300] = "";
    if (window != 0)
        GetWindowText(window, caption, sizeof caption);
    const char* word = caption;
    for (const char* at = caption; *at; ++at) {
        if (*at == ' ' || *at == '\\')
            word = at + 1;
    }
    snprintf(out, size, "%s", word);
}

// Whether any layer lists an object. The records in use say less: a new
// document already holds the scratch, selection and hidden-container records.
bool DocumentHoldsObjects()
{
    // The current layer's list is written back to its record first, because the loop reads only
    // the records.
    SaveLayerObjectList(Doc().currentLayer);
    for (int16_t i = 0; i < LayerCount(); ++i) {
        const LayerRecord* layer = GetLayerRecord(i);
        // A layer with 0 or 1 entries counts as empty, so one layer with 2 is enough to stop Open
        // from taking over the document.
        if (layer != nullptr && layer->entries >= 2)
            return true;
    }
    return false;
}

// Read failure reporting shared by Open, open by path and Revert.
void NoteImportFailure(const char* path)
{
    bool toolFile = ExtensionIs(path, "mrt") || ExtensionIs(path, "mrd");
    SetPendingFileAlertString(toolFile ? kToolFileString : kOpenFailedString, kErrorImport);
}

// The active block, kept aside while a second document is read into it.
struct StashedDocument {
    void* bytes = nullptr;
};

// Copies the block and leaves it as it was, so until the active block is cleared or replaced both
// describe the same document. A null bytes field means there was no memory, and the caller must
// check for it before clearing the block.
StashedDocument StashActiveDocument()
{
    StashedDocument stash;
    stash.bytes = NewPtr(DocumentStateCopySize());
    if (stash.bytes != nullptr)
        StoreActiveBlock(stash.bytes);
    return stash;
}

// Overwrites the active block without disposing of the document in it; the caller disposes of that
// one or stashes it first. An empty stash changes nothing, and a second call with the same stash
// is harmless because bytes is reset.
void UnstashActiveDocument(StashedDocument& stash)
{
    if (stash.bytes == nullptr)
        return;
    LoadActiveBlock(stash.bytes);
    DisposePtr(stash.bytes);
    stash.bytes = nullptr;
}

// Reads the open file into the active document, natively or through an
// import tool: 0 read (type and change value updated), 1 failed (the pending
// alert says why when there is something to say).
int16_t ReadIntoActiveDocument(const char* path, int16_t file, int32_t* type, int16_t* changeValue)
{
    int16_t read = ReadDocument(file);
    if (read == 0)
        return 0;
    // A file that ends before a native document could is offered to the
    // import tools as well.
    if (read != kNotNativeDocument && read != kNativeFileTooShort) {
        SetPendingFileAlertString(kNativeOpenFailedString, kErrorOpen);
        return 1;
    }
    *changeValue = 0;
    // The failed native read left half a document; the import starts afresh.
    DisposeDocumentData(0);
    if (PrepareNewDocument() != 0) {
        SetPendingFileAlertString(kNewFailedString, kErrorNoMemory);
        return 1;
    }
    int16_t imported = ImportWithTool(path, file, static_cast<int16_t>(*type), 0);
    if (imported == kImportNone) {
        NoteImportFailure(path);
        return 1;
    }
    // Fails without noting an alert, unlike the other failures here.
    if (imported == kImportRefused)
        return 1;
    *type = imported;
    return 0;
}

} // namespace

// Makes an empty document with its window. The active state is saved before the block is cleared,
// and from then on each failure goes through DropNewDocument, which brings the previous document
// back.
int16_t NewDocument(int16_t numbered)
{
    ClearPendingFileAlert();
    SetReuseDocumentFlag(OpenDocumentCount() == 0 ? 1 : 0);
    if (MaximumDocumentsReached())
        return kFileCommandFailed;
    HWND previous = GetActiveDocWindow();
    SaveActiveState();
    if (PrepareNewDocument() != 0) {
        SetPendingFileAlertString(kNewFailedString, kErrorNoMemory);
        DropNewDocument(previous);
        ShowPendingFileAlert();
        return kFileCommandFailed;
    }
    char name[32] = "";
    if (numbered)
        NextUntitledName(name, sizeof name);
    else
        SetAppGlobalShort(kVarNewDocumentCounter, static_cast<int16_t>(GetAppGlobalShort(kVarNewDocumentCounter) + 1));
    if (CreateWindowForDocument() == 0) {
        SetPendingFileAlertString(kNewFailedString, kErrorNoMemory);
        DropNewDocument(previous);
        ShowPendingFileAlert();
        return kFileCommandFailed;
    }
    Doc().filePath[0] = '\0';
    char program[64];
    ProgramName(program, sizeof program);
    SetDocumentTitle(name, 0, program);
    SetChangeCount(0);
    return kFileCommandDone;
}

// Starts an untitled document from the preferences file named under "Mardel" in the Windows
// profile. With no file named, or none that can be read, the user still gets a plain numbered
// document.
int16_t NewDocumentFromPrefs()
{
    if (!HasEnoughSystemResources())
        return kFileCommandFailed;
    char prefs[kPrefFileBytes] = "";
    GetProfileString("Mardel", "PrefFile", "", prefs, sizeof prefs);
    if (prefs[0] == '\0') {
        RegisterUntitledOleDoc();
        return NewDocument(1);
    }
    if (MaximumDocumentsReached())
        return kFileCommandFailed;
    ClearPendingFileAlert();
    if (ChangeCount() > 1)
        SetReuseDocumentFlag(0);
    HWND previous = GetActiveDocWindow();
    SaveActiveState();
    int16_t file = -1;
    bool failed = PrepareNewDocument() != 0;
    // From here on a file of -1 means that nothing is open. The cleanup at the end relies on this
    // to decide whether to tell the tools and close the file.
    if (failed) {
        SetPendingFileAlertString(kNewFailedString, kErrorNoMemory);
    } else if (FSOpen(prefs, 0, &file) != 0) {
        // The named file is gone: the user picks another, or none.
        DropNewDocument(previous);
        ChoosePrefsFile();
        GetProfileString("Mardel", "PrefFile", "", prefs, sizeof prefs);
        if (prefs[0] == '\0') {
            RegisterUntitledOleDoc();
            NewDocument(1);
            return kFileCommandDone;
        }
        // DropNewDocument brought the previous document back while the user was choosing, so it is
        // saved again before the block is cleared a second time.
        SaveActiveState();
        failed = PrepareNewDocument() != 0 || FSOpen(prefs, 0, &file) != 0;
        if (failed)
            SetPendingFileAlertString(kPrefsOpenFailedString, kErrorOpen);
    }
    FileIoRecord record;
    FillFileIoRecord(&record, prefs, file);
    int32_t scratch = 0;
    if (!failed) {
        SendFileToolMessage(kToolMsgBeforeRead, &scratch, &record);
        if (ReadDocument(file) != 0) {
            failed = true;
            SetPendingFileAlertString(kPrefsOpenFailedString, kErrorOpen);
        }
    }
    if (!failed) {
        SendFileToolMessage(kToolMsgAfterRead, &scratch, &record);
        FSClose(file);
        // The preferences only supply the contents. Without a path and type the document counts as
        // untitled, and saving it cannot overwrite the preferences file unless the user chooses
        // that file.
        Doc().filePath[0] = '\0';
        Doc().fileTypeIndex = -1;
        RegisterUntitledOleDoc();
        OleLoadAllObjects();
        char name[32];
        NextUntitledName(name, sizeof name);
        if (CreateWindowForDocument() != 0) {
            char program[64];
            ProgramName(program, sizeof program);
            SetDocumentTitle(name, 0, program);
            SetReuseDocumentFlag(0);
            SetChangeCount(0);
            RefreshInterface();
            return kFileCommandDone;
        }
        SetPendingFileAlertString(kNewFailedString, kErrorNoMemory);
        // The file was closed after the read, so the number is dropped to keep the cleanup below
        // from closing it again.
        file = -1;
    } else if (file >= 0) {
        // The tools were told before the read, so they are also told of its end when it failed.
        SendFileToolMessage(kToolMsgAfterRead, &scratch, &record);
    }
    DropNewDocument(previous);
    if (file >= 0)
        FSClose(file);
    // The alert is shown before the empty document replaces the failed one:
    // making that document starts with a clear alert.
    ShowPendingFileAlert();
    RegisterUntitledOleDoc();
    // The user is left with an empty document, yet the result is still a failure because the
    // preferences were not used.
    NewDocument(1);
    return kFileCommandFailed;
}

// Returns the change value: 1 after a native read, 0 after an import or a preferences file.
// Cancelling and failing also return 0, so 0 alone does not mean that nothing was opened.
int16_t OpenDocumentCommand()
{
    ClearPendingFileAlert();
    int32_t type = LastOpenType();
    int16_t changeValue = 1;
    if (!HasEnoughSystemResources())
        return 0;
    if (MaximumDocumentsReached())
        return 0;
    char path[kFileDialogPathBytes] = "";
    LoadProgramString(kNameWildcardString, path, sizeof path);
    // A single open document without objects gives up its window to the file instead of staying
    // behind empty. This is decided before the dialog and withdrawn if the file is opened as a
    // second copy.
    bool reuse = OpenDocumentCount() == 1 && !DocumentHoldsObjects();
    SetReuseDocumentFlag(reuse ? 1 : 0);

    Handle filters = BuildOpenFilterList();
    char program[64];
    ProgramName(program, sizeof program);
    if (filters != 0) {
        // With no earlier choice to go by, the dialog starts on the program's own type.
        if (type == -1)
            type = FindNativeType(OpenTypeList(), OpenTypeCount());
        FileTypeEntry entry;
        if (type >= 0 && GetFileTypeEntry(OpenTypeList(), OpenTypeCount(), static_cast<int16_t>(type), &entry)) {
            // At most three characters of the extension are added to the wildcard name.
            entry.extension[3] = '\0';
            strncat(path, entry.extension, sizeof path - strlen(path) - 1);
        }
    }
    int16_t file = filters != 0 ? ChooseAndOpenFile(FrameWindow(), path, static_cast<const char*>(HLock(filters)),
                                                    kChooseOpen, &type)
                                : kChooseSetupFailed;
    if (file == kChooseCancelled) {
        DisposeHandle(filters);
        return 0;
    }
    if (file < 0) {
        if (filters != 0)
            DisposeHandle(filters);
        char text[128];
        LoadProgramString(kCannotReadString, text, sizeof text);
        AskFromStrings(FrameWindow(), text, MB_OK);
        return 0;
    }
    int16_t copy = 0;
    if (IsDocumentPathOpen(path)) {
        if (!AskOpenDuplicateDocument()) {
            FSClose(file);
            DisposeHandle(filters);
            return 0;
        }
        // A second copy of an open file gets its own window and, further down, no path, so that
        // its first Save asks for a name instead of writing over the file the other window holds.
        copy = 1;
        reuse = false;
        SetReuseDocumentFlag(0);
    }

    HWND previous = GetActiveDocWindow();
    SaveActiveState();
    bool failed = false;
    if (reuse) {
        // The one empty document takes the file: it starts again from defaults.
        DisposeDocumentData(0);
        failed = PrepareNewDocument() != 0;
    } else {
        failed = PrepareNewDocument() != 0;
    }
    if (failed)
        SetPendingFileAlertString(kNewFailedString, kErrorNoMemory);

    FileIoRecord record;
    int32_t scratch = 0;
    if (!failed) {
        DosPathParts parts;
        SplitDosPath(path, &parts);
        // When the dialog gives no usable type, the file's extension picks the import type. This
        // may still be -1, and the native read is tried regardless.
        if (type < 0 || type >= OpenTypeCount())
            type = FindImportTypeByExtension(parts.extension);
        FillFileIoRecord(&record, path, file);
        SendFileToolMessage(kToolMsgBeforeRead, &scratch, &record);
        failed = ReadIntoActiveDocument(path, file, &type, &changeValue) != 0;
    }
    if (!failed) {
        // The open and save lists number their types separately. The open index is remembered for
        // the next dialog, while a mapped copy becomes the document's save type.
        int32_t saveType = type;
        SetLastOpenType(type);
        MapOpenTypeToSaveType(&saveType);
        SendFileToolMessage(kToolMsgAfterRead, &scratch, &record);
        FSClose(file);
        file = -1;
        char name[32] = "";
        bool prefs = type == FindImportTypeByExtension("mrp");
        if (prefs) {
            // A preferences file opens as an untitled document: it takes the next number, has no
            // path, and its change value of 0 makes the first Save show the dialog.
            NextUntitledName(name, sizeof name);
            changeValue = 0;
            saveType = FindExportTypeByExtension("mrs");
        }
        Doc().fileTypeIndex = saveType;
        if (copy || prefs)
            Doc().filePath[0] = '\0';
        else
            snprintf(Doc().filePath, sizeof Doc().filePath, "%s", path);
        if (copy || prefs) {
            RegisterUntitledOleDoc();
        } else {
            OleRegisterClientDoc(path);
            OleRegisterServerDoc(path);
        }
        OleLoadAllObjects();
        HWND window = 0;
        if (reuse && previous != 0) {
            SetReuseDocumentFlag(0);
            SetAppGlobalShort(kVar244, -1);
            window = previous;
            // The old picture goes: the view's backing store and the view
            // itself, which the document window's invalidation leaves alone.
            InvalidateBackingStore();
            RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            ApplyColorTablePalette();
            SaveDocumentState(window);
        } else {
            window = CreateWindowForDocument();
        }
        if (window != 0) {
            char typeName[256];
            SaveTypeName(saveType, typeName, sizeof typeName);
            SetDocumentTitle(prefs ? name : path, copy, typeName);
            // Opening a document of its own ends an embedded session that is still marked as
            // running.
            if (GetAppGlobalShort(kVarEmbedded) != 0)
                OleEndEmbedded();
            SaveDocumentState(window);
            RefreshInterface();
            SetChangeCount(changeValue);
            DisposeHandle(filters);
            return changeValue;
        }
        SetPendingFileAlertString(kNewFailedString, kErrorNoMemory);
    }
    DisposeDocumentData(0);
    // A reused document was disposed of before the read and cannot come back, so its window gets a
    // blank state instead. Otherwise the previous document's state is still in its window and is
    // loaded again.
    if (reuse && previous != 0) {
        if (PrepareNewDocument() == 0)
            SaveDocumentState(previous);
    } else if (previous != 0) {
        LoadDocumentState(previous);
    }
    if (file >= 0)
        FSClose(file);
    DisposeHandle(filters);
    ShowPendingFileAlert();
    return 0;
}

// Reads a file without a dialog. With keep at 0 a new untitled document is made to receive it;
// otherwise it is read into the active document. A null or empty path does nothing and counts as
// done.
int16_t OpenDocumentByPath(const char* path, int16_t keep, int16_t asPrefs)
{
    if (path == nullptr || path[0] == '\0')
        return kFileCommandDone;
    ClearPendingFileAlert();
    if (!keep && NewDocument(1) != 0)
        return kFileCommandFailed;
    // Checked only after the new document is made, so a missing file leaves that empty document on
    // screen.
    if (!FileExists(path)) {
        ShowMessageString(static_cast<int16_t>(kCommandLineFailedString), 0);
        return kFileCommandFailed;
    }
    int16_t file = -1;
    int16_t changeValue = 1;
    int32_t type = -1;
    bool failed = FSOpen(path, 0, &file) != 0;
    FileIoRecord record;
    int32_t scratch = 0;
    if (failed) {
        SetPendingFileAlertString(kNativeOpenFailedString, kErrorOpen);
    } else {
        FillFileIoRecord(&record, path, file);
        DosPathParts parts;
        SplitDosPath(path, &parts);
        type = FindImportTypeByExtension(parts.extension);
        SendFileToolMessage(kToolMsgBeforeRead, &scratch, &record);
        int32_t imported = type;
        failed = ReadIntoActiveDocument(path, file, &imported, &changeValue) != 0;
        // A native read keeps no type, so the first Save asks where to.
        Doc().fileTypeIndex = -1;
        // A change value of 0 marks an import, the only case in which the type was filled in by a
        // tool and can be mapped to the save list.
        if (!failed && changeValue == 0) {
            MapOpenTypeToSaveType(&imported);
            Doc().fileTypeIndex = imported;
        }
    }
    if (!failed) {
        SendFileToolMessage(kToolMsgAfterRead, &scratch, &record);
        FSClose(file);
        if (asPrefs)
            Doc().filePath[0] = '\0';
        else
            snprintf(Doc().filePath, sizeof Doc().filePath, "%s", path);
        OleRegisterClientDoc(path);
        OleRegisterServerDoc(path);
        OleLoadAllObjects();
        SetChangeCount(changeValue);
        SetReuseDocumentFlag(0);
        char program[64];
        ProgramName(program, sizeof program);
        SetDocumentTitle(path, 0, program);
        if (HWND window = GetActiveDocWindow())
            SaveDocumentState(window);
        RefreshInterface();
        return kFileCommandDone;
    }
    if (file >= 0)
        FSClose(file);
    // The window already exists here, so it is kept and given a blank document in place of the
    // partly read one.
    DisposeDocumentData(0);
    if (PrepareNewDocument() == 0) {
        if (HWND window = GetActiveDocWindow())
            SaveDocumentState(window);
    }
    ShowPendingFileAlert();
    return kFileCommandFailed;
}

// Returns the new change value, 1 or 0, after reading the file again, and 0 when there was nothing
// to do or the read failed. An answer other than Yes is returned as it is, for example IDNO.
int16_t RevertDocumentCommand()
{
    ClearPendingFileAlert();
    int16_t counter = ChangeCount();
    // Only an odd count of 2 or less stops here, in practice 1: the document matches its native
    // file. Counts of 0, 2 and 3 all go on to the question.
    if (counter <= 2 && (counter & 1) != 0)
        return 0;
    HWND window = GetActiveDocWindow();
    if (window == 0)
        return 0;
    char question[kDocumentPathBytes + 64];
    char start[64];
    char end[8];
    LoadProgramString(kDiscardChangesString, start, sizeof start);
    LoadProgramString(kQuestionEndString, end, sizeof end);
    CopyCString(question, sizeof question, start);
    AppendCString(question, sizeof question, Doc().filePath);
    AppendCString(question, sizeof question, end);
    int answer = AskFromStrings(window, question, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES)
        return static_cast<int16_t>(answer);

    char path[kDocumentPathBytes];
    // Copied out because the path lives in the active block, which is cleared before the file is
    // read.
    CopyCString(path, sizeof path, Doc().filePath);
    int32_t saveType = Doc().fileTypeIndex;
    int16_t file = -1;
    if (FSOpenReadOnly(path, 0, &file) != 0) {
        char text[64];
        LoadProgramString(kFileNotFoundString, text, sizeof text);
        AlertWithText(text, kErrorNotFound, 0);
        return 0;
    }
    // The document on screen stays whole until the file has been read again,
    // so that a failed read can give it back.
    StashedDocument stash = StashActiveDocument();
    bool failed = stash.bytes == nullptr;
    if (failed)
        SetPendingFileAlertString(kNewFailedString, kErrorNoMemory);
    else if (PrepareNewDocument() != 0) {
        failed = true;
        SetPendingFileAlertString(kNewFailedString, kErrorNoMemory);
    }
    int16_t changeValue = 1;
    FileIoRecord record;
    int32_t scratch = 0;
    int32_t type = saveType;
    if (!failed) {
        snprintf(Doc().filePath, sizeof Doc().filePath, "%s", path);
        FillFileIoRecord(&record, path, file);
        // Reading works with indexes of the open list, so the save type is mapped for the read and
        // mapped back afterwards.
        MapSaveTypeToOpenType(&type);
        SendFileToolMessage(kToolMsgBeforeRead, &scratch, &record);
        failed = ReadIntoActiveDocument(path, file, &type, &changeValue) != 0;
    }
    FSClose(file);
    if (failed) {
        if (stash.bytes != nullptr) {
            // The partly read document is freed before the stash overwrites the block. If the
            // stash itself failed, the block still holds the user's document and must not be
            // disposed of.
            DisposeDocumentData(0);
            UnstashActiveDocument(stash);
        }
        ShowPendingFileAlert();
        return 0;
    }
    SendFileToolMessage(kToolMsgAfterRead, &scratch, &record);
    MapOpenTypeToSaveType(&type);
    // The old document goes now: swap it in, free it, and put the new one back.
    StashedDocument fresh = StashActiveDocument();
    // Both documents are in memory here but only one fits the active block. Without room to set
    // the new one aside, the new one is given up and the old one put back.
    if (fresh.bytes == nullptr) {
        DisposeDocumentData(0);
        UnstashActiveDocument(stash);
        AlertOutOfMemory();
        return 0;
    }
    UnstashActiveDocument(stash);
    DisposeDocumentData(0);
    UnstashActiveDocument(fresh);
    // Set again because the import route prepares another blank document after the path was first
    // filled in.
    snprintf(Doc().filePath, sizeof Doc().filePath, "%s", path);
    // A native read keeps the save type the document had; an import brings the type its tool
    // reported.
    Doc().fileTypeIndex = changeValue == 0 ? type : saveType;
    SaveDocumentState(window);
    OleLoadAllObjects();
    RefreshInterface();
    SetChangeCount(changeValue);
    return changeValue;
}

// Save and Save As. Path, type, title and change count change only after the replacement file is
// committed, so a failed or cancelled save leaves the document still counted as unsaved.
int16_t SaveDocumentCommand(int16_t saveAs)
{
    SetBackupFlag(0);
    OleDirty();
    // A count of 1 means the native file is up to date. Plain Save then writes nothing and reports
    // failure, so callers should check the count first, as Close does.
    if (ChangeCount() == 1 && !saveAs)
        return kFileCommandFailed;
    HWND window = GetActiveDocWindow();
    SaveActiveState();
    Handle filters = BuildSaveFilterList();
    int16_t native = filters != 0 ? FindNativeType(SaveTypeList(), SaveTypeCount()) : -1;
    char path[kFileDialogPathBytes] = "";
    auto alert = [](UINT textString, int32_t error) {
        char text[64];
        LoadProgramString(textString, text, sizeof text);
        AlertWithText(text, error, 0);
    };
    // The common way out on failure: shows the message unless the string is 0, and frees the
    // filters. Returns taken after the filter list is built must come through here or free it
    // themselves.
    auto failed = [&](UINT textString, int32_t error) -> int16_t {
        if (textString != 0)
            alert(textString, error);
        if (filters != 0)
            DisposeHandle(filters);
        return kFileCommandFailed;
    };
    if (filters == 0 || native < 0)
        return failed(kSaveFailedString, kErrorWrite);

    // The document is written beside its file and put in place only when
    // whole, so that the file's name never holds a partial document.
    FileReplacement replacement;
    int32_t type = Doc().fileTypeIndex;
    // Save writes without asking only for a native document with a path and an odd count. A count
    // of 3 goes straight to the file; a count of 2, as after an export and no further change,
    // shows the dialog.
    bool dialog = saveAs || Doc().filePath[0] == '\0' || type != native || (ChangeCount() & 1) == 0;
    if (dialog) {
        if (Doc().filePath[0] != '\0')
            CopyCString(path, sizeof path, Doc().filePath);
        else
            CaptionLastWord(window, path, sizeof path);
        if (type < 0)
            type = native;
        int16_t chosen = ChooseFileToReplace(window, path, static_cast<const char*>(HLock(filters)), &type, &replacement);
        if (chosen == kChooseCancelled)
            return failed(0, 0);
        if (chosen < 0)
            return failed(kDocumentWriteFailedString, kErrorCreate);
    } else {
        CopyCString(path, sizeof path, Doc().filePath);
        if (!BeginFileReplacement(path, &replacement))
            return failed(kSaveFailedString, kErrorWrite);
    }
    const int16_t file = replacement.file;

    // Editing modes and undo end only once a target has been chosen, so cancelling the dialog
    // leaves them alone.
    LeavePaintMode();
    EndTextEdit();
    ClearUndo();
    FileIoRecord record;
    FillFileIoRecord(&record, path, file);
    SendFileToolMessage(kToolMsgBeforeWrite, nullptr, &record);

    int32_t exported = ExportWithTool(path, file, static_cast<int16_t>(type));
    // kExportBuiltIn means no tool takes this type and the program writes the document itself. An
    // answer of 0 means a tool has written it, and other answers are failures.
    bool wroteNative = exported == kExportBuiltIn;
    UINT writeFailedString = wroteNative ? kWriteFailedString : kDocumentWriteFailedString;
    if (wroteNative) {
        // The handles go with the selection: left on screen they would show
        // objects as selected that no longer are.
        DeselectAll();
        char typeName[256];
        char prefsName[64];
        SaveTypeName(type, typeName, sizeof typeName);
        LoadProgramString(kPrefsTypeName, prefsName, sizeof prefsName);
        // A preferences document also keeps the floating palettes' places,
        // stored by the palettes' code when it is there.
        uint8_t scratch[80];
        if (WriteDocument(file, scratch) != 0) {
            AbandonFileReplacement(&replacement);
            return failed(kWriteFailedString, kErrorWrite);
        }
    } else if (exported != 0) {
        // A tool that answers 2 has said why itself.
        AbandonFileReplacement(&replacement);
        return failed(exported == 2 ? 0 : kDocumentWriteFailedString, kErrorWrite);
    }
    // Sent before the commit, while the file number still refers to the file being written.
    SendFileToolMessage(kToolMsgAfterWrite, reinterpret_cast<void*>(static_cast<intptr_t>(file)), &record);
    int16_t committed = CommitFileReplacement(&replacement);
    if (committed != kReplaced)
        return failed(writeFailedString, kErrorWrite);

    Doc().fileTypeIndex = type;
    // An export keeps the document's own path and title; only a native save under a chosen name
    // moves the document to that file.
    if (dialog && wroteNative) {
        snprintf(Doc().filePath, sizeof Doc().filePath, "%s", path);
        char typeName[256];
        SaveTypeName(type, typeName, sizeof typeName);
        SetDocumentTitle(path, 0, typeName);
        for (int16_t i = 0; i < OpenDocumentCount(); ++i) {
            HWND other = GetDocWindowAt(i);
            if (other == window)
                continue;
            char otherPath[kDocumentPathBytes];
            CopyDocPathAt(otherPath, sizeof otherPath, i);
            if (strcasecmp(otherPath, path) != 0)
                continue;
            // Another window was showing the file just replaced. It loses its path and is titled
            // as a copy, so its next Save asks for a name instead of overwriting this document.
            SetDocPathAt("", i);
            char title[kDocumentPathBytes + 300];
            FormatDocumentTitle(title, sizeof title, path, 1, typeName);
            SetWindowText(other, title);
            break;
        }
    }
    OleSaveClientDoc(dialog ? 1 : 0);
    OleSaveServerDoc(dialog ? 1 : 0);
    // After 1, Save has nothing to do and Close does not ask. After an export the 2 keeps the
    // document counted as unsaved, since no native file holds it.
    SetChangeCount(wroteNative ? 1 : 2);
    SetReuseDocumentFlag(0);
    DisposeHandle(filters);
    return kFileCommandDone;
}

int16_t UpdateEmbeddedDocument()
{
    int16_t index = FindDocumentEntry(GetActiveDocWindow());
    if (index < 0)
        return kFileCommandFailed;
    // The OLE libraries are told of the update by the OLE library's code.
    SetChangeCount(static_cast<int16_t>(ChangeCount() % 2));
    return kFileCommandDone;
}

// Returns 0 when the document is closed and 1 when its window stays, whether by the user's choice,
// a failed save or a window that could not be activated.
int16_t CloseDocumentWindow(HWND window)
{
    if (window == 0)
        return 1;
    SetReuseDocumentFlag(0);
    int16_t index = FindDocumentEntry(window);
    // The change count, path and disposal below all work on the active block, so the window must
    // be the active one. If activation does not take effect, closing stops rather than act on
    // another document.
    if (window != GetActiveDocWindow()) {
        HWND client = MdiClientWindow();
        if (client != 0)
            SendMessage(client, WM_MDIACTIVATE, window, 0);
        if (window != GetActiveDocWindow())
            return 1;
    }
    bool embedded = index >= 0 && GetDocumentWindowEntry(index)->embedded != 0;
    char end[8];
    LoadProgramString(kQuestionEndString, end, sizeof end);
    if (embedded) {
        if (!OleDocClosedByClient() && ChangeCount() >= 2) {
            char caption[kCaptionWordLimit + 1] = "";
            GetWindowText(window, caption, sizeof caption);
            char start[32];
            LoadProgramString(kUpdateString, start, sizeof start);
            // Large enough for all three parts: at most 31 characters of opening text, 80 of
            // caption and 7 of ending make 118, within the 144 bytes.
            char question[kCaptionWordLimit + 64];
            snprintf(question, sizeof question, "%s%s%s", start, caption, end);
            if (AskFromStrings(window, question, MB_YESNOCANCEL | MB_ICONQUESTION) == IDCANCEL)
                return 1;
        }
    } else if (ChangeCount() >= 2 && ObjectCount() > 2) {
        // Records stay counted after their objects are cleared, so a drawing
        // emptied since it was saved still asks.
        char name[kDocumentPathBytes];
        if (Doc().filePath[0] != '\0')
            snprintf(name, sizeof name, "%s", Doc().filePath);
        else
            CaptionLastWord(window, name, sizeof name);
        char start[32];
        LoadProgramString(kSaveChangesString, start, sizeof start);
        char question[kDocumentPathBytes + 64];
        snprintf(question, sizeof question, "%s%s%s", start, name, end);
        int answer = AskFromStrings(window, question, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return 1;
        // Cancelling the save dialog also comes back as a failure, so it keeps the window open and
        // the changes with it.
        if (answer == IDYES && SaveDocumentCommand(0) != 0)
            return 1;
        if (answer == IDNO)
            ClearSelection();
    }
    // Done for the last document only, and before its data is disposed of below.
    if (OpenDocumentCount() == 1)
        OleRenderAllFormats();
    if (embedded)
        OleEndEmbedded();
    LeavePaintMode();
    OleCloseCompoundDocument();
    DisposeDocumentData(window);
    // The window stays up a moment longer, with no document behind it.
    SetAppGlobalShort(kVarActiveDocWindow, 0);
    RemoveDocumentEntry(window);
    return 0;
}

// Closes the windows one by one through WM_CLOSE, so each can ask its own question. The first
// refusal ends the run with 1; windows closed before it stay closed.
int16_t CloseAllDocuments()
{
    // A refusal left from an earlier attempt would otherwise stop the loop after its first window.
    SetDocumentCloseRefused(0);
    HWND client = MdiClientWindow();
    // The number is taken once, because the open count falls as windows close and a loop testing
    // it afresh would stop about halfway.
    int16_t count = OpenDocumentCount();
    for (int16_t i = 0; i < count && client != 0; ++i) {
        SendMessage(client, WM_MDINEXT, 0, 0);
        // With no active child (a hidden frame) the first one is taken.
        HWND active = GetActiveDocWindow();
        if (active == 0)
            active = GetDocWindowAt(0);
        if (active == 0)
            break;
        SendMessage(active, WM_CLOSE, 0, 0);
        if (DocumentCloseRefused())
            return 1;
    }
    return 0;
}
