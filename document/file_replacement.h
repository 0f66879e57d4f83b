// Saving without ever leaving a partial file under a document's name: the new
// file is written under a temporary name in the same folder, committed to the
// disk, and only then moved over the old one, which is kept as its backup
// (the same name with the extension "bak"). Whatever stops a save on the way,
// a failed call or the end of the process, the name holds the old file or the
// new one, whole.
#pragma once

#include <cstdint>

#include "document/file_dialogs.h"
#include "win/types.h"

struct FileReplacement {
    char path[kFileDialogPathBytes];           // the file made or replaced
    char temporary[kFileDialogPathBytes + 16]; // where the new file is written
    int16_t file;                              // open on `temporary`; -1 none
};

// Creates the temporary file beside `path`, open for writing at position 0.
// false when it cannot be made (nothing is left behind).
bool BeginFileReplacement(const char* path, FileReplacement* replacement);

// The Save As dialog up to an agreed name (`path`, `type` as
// ChooseSaveAsPath takes them), then the new file begun beside it: 0 with
// `replacement` open, kChooseCancelled, or kChooseFailed / kChooseSetupFailed
// with nothing left behind. No file under the chosen name is touched yet.
int16_t ChooseFileToReplace(HWND owner, char* path, const char* filters, int32_t* type,
                            FileReplacement* replacement);

// Results of CommitFileReplacement.
constexpr int16_t kReplaced = 0;
constexpr int16_t kReplaceFailed = 1; // the new file could not be committed or moved

// Commits and closes the new file and moves it over `path`; a copy of the
// old file then becomes the backup (the backup flag is set), or a box says
// that none could be made and the new file stays. On any failure the
// temporary files are deleted and every file is left as it was.
int16_t CommitFileReplacement(FileReplacement* replacement);

// Closes and deletes the temporary file; `path` is not touched.
void AbandonFileReplacement(FileReplacement* replacement);
