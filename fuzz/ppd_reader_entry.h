// Fuzz entry of the PPD reader: the input is a whole PPD file in a handle of
// exactly its size. Every query runs on it (page sizes by a fixed name and by
// the name of the file's own first option); each answer must stay inside its
// buffer and the heap must hold as many blocks afterwards as before.
#pragma once

#include <cstring>

#include "core/memory.h"
#include "fuzz/fuzz_support.h"
#include "print/ppd_reader.h"
#include "win/global_memory.h"

namespace fuzz {

inline void CheckTerminated(const char* text, size_t size, const char* what)
{
    Check(std::memchr(text, 0, size) != nullptr, what);
}

inline void AskAbout(Handle ppd, const char* name)
{
    char keyword[kPPDOptionSize];
    PPDFindPageSizeKeyword(ppd, name, keyword);
    CheckTerminated(keyword, sizeof keyword, "keyword unterminated");
    char invocation[kPPDInvocationSize];
    PPDGetPageSizeInvocation(ppd, name, invocation);
    CheckTerminated(invocation, sizeof invocation, "invocation unterminated");
    LongRect area{};
    PPDGetImageableArea(ppd, name, &area);
    LongPt paper{};
    PPDGetPaperDimension(ppd, name, &paper);
}

inline int RunPPDReader(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(kHandleSizeCeiling))
        return 0;
    NoLeakedBlocks blocks;
    Handle ppd = NewHandle(static_cast<int32_t>(size), GMEM_MOVEABLE);
    Check(ppd != 0, "no memory for the file");
    if (size > 0)
        std::memcpy(HLock(ppd), data, size);
    AskAbout(ppd, "Letter");
    char first[kPPDOptionSize];
    int32_t at = PPDFindKey(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), 0, "PageSize");
    Check(at <= static_cast<int32_t>(size), "key past the end");
    if (at >= 0) {
        int32_t colon = PPDReadOption(reinterpret_cast<const char*>(data), static_cast<int32_t>(size),
                                      at + 1 < static_cast<int32_t>(size) ? at + 1 : static_cast<int32_t>(size),
                                      first, sizeof first);
        Check(colon <= static_cast<int32_t>(size), "option past the end");
        AskAbout(ppd, first);
    }
    char name[kPPDNameSize];
    PPDGetNickName(ppd, name);
    CheckTerminated(name, sizeof name, "nickname unterminated");
    PPDIsColorDevice(ppd);
    LongRect area{};
    char invocation[kPPDInvocationSize];
    char selected[kPPDOptionSize];
    FillPageSizeList(0, ppd, &area, invocation, 0, selected);
    CheckTerminated(selected, sizeof selected, "page size unterminated");
    FillColorSepList(0, 0, ppd, selected);
    CheckTerminated(selected, sizeof selected, "halftone unterminated");
    DisposeHandle(ppd);
    return 0;
}

} // namespace fuzz
