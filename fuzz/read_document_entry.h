// Fuzz entry of the native document reader: the input is a whole document
// file, read into a fresh document as Open does. Whatever the file holds, the
// read gives back every block it made once the document is disposed, and a
// document the reader accepts is written and read back again.
#pragma once

#include <cstring>

#include "core/active_document.h"
#include "core/alerts.h"
#include "core/record_store.h"
#include "core/services.h"
#include "document/document_state.h"
#include "document/native_reader.h"
#include "document/native_writer.h"
#include "document/object_table.h"
#include "fuzz/fuzz_support.h"
#include "win/testing/dialog.h"
#include "win/user_message.h"
#include "win/user_dialog.h"

namespace fuzz {

inline void FreshDocument()
{
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    TheDocRecordStore() = DocRecordStore{};
    Check(InitDocumentDefaults(kMakeNewStorage) == 0, "no new document");
}

// Damage is reported in alerts; each one waiting is answered with OK.
inline void AnswerAlerts()
{
    while (WinplatTestPendingDialogPresses() < 4)
        WinplatTestPressInNextDialog(IDOK);
}

inline int16_t ReadScratch(const char* name)
{
    int16_t file = -1;
    Check(FSOpenReadOnly(ScratchPath(name).c_str(), 0, &file) == 0, "scratch file not opened");
    AnswerAlerts();
    const int16_t result = ReadDocument(file);
    FSClose(file);
    return result;
}

inline int16_t CountLeaf(int16_t, int16_t, int16_t)
{
    return 0;
}

// What the first read of a run keeps for good (the alert's dialog resources,
// the compressed stream's code tables) is made before any block is counted.
inline void WarmUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakeServiceThunk();
    AnswerAlerts();
    AlertWithStringId(kFileDamagedString, -39, kRecoveryLocation);
    FreshDocument();
    int16_t file = -1;
    const std::string path = ScratchPath("FUZZWARM.MRS");
    Check(FSCreate(path.c_str(), 0, 0, 0, 0) == 0 && FSOpen(path.c_str(), 0, &file) == 0, "warm-up file");
    uint8_t scratch[80];
    WriteDocument(file, scratch);
    FSClose(file);
    DisposeDocumentData(0);
    FreshDocument();
    ReadScratch("FUZZWARM.MRS");
    DisposeDocumentData(0);
}

// The result of the last document RunReadDocument read.
inline int16_t& LastReadResult()
{
    static int16_t result = 0;
    return result;
}

inline int RunReadDocument(const uint8_t* data, size_t size)
{
    WarmUp();
    WriteScratch("FUZZDOC.MRS", data, size);
    NoLeakedBlocks noLeaks;
    FreshDocument();
    const int16_t result = ReadScratch("FUZZDOC.MRS");
    LastReadResult() = result;
    Check(result == 0 || result == kNativeReadFailed || result == kNotNativeDocument
              || result == kNativeFileTooShort,
          "unknown read result");
    if (result == 0) {
        ForEachDocumentObjectUntil(CountLeaf, 0, 0);
        int16_t file = -1;
        const std::string path = ScratchPath("FUZZBACK.MRS");
        Check(FSCreate(path.c_str(), 0, 0, 0, 0) == 0 && FSOpen(path.c_str(), 0, &file) == 0, "write-back file");
        uint8_t scratch[80];
        Check(WriteDocument(file, scratch) == 0, "an accepted document was not written");
        FSClose(file);
        DisposeDocumentData(0);
        FreshDocument();
        Check(ReadScratch("FUZZBACK.MRS") == 0, "a written document was not read back");
    }
    DisposeDocumentData(0);
    return 0;
}

} // namespace fuzz
