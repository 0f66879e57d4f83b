#include "platform/kernel/file_testing.h"

namespace {

struct Injection {
    DWORD nth = 0; // the call, counted from the injection, that fails; 0 none
    DWORD seen = 0;
};

struct FileTesting {
    Injection failures[WINPLAT_FILE_CALL_KINDS];
    Injection shortWrite;
    WinplatFileCounters counters{};
    WinplatFileCallProc proc = nullptr;
};

FileTesting& Testing()
{
    static FileTesting testing;
    return testing;
}

// Counts a call against an injection; true when this one is the chosen one.
bool Hits(Injection& injection)
{
    if (injection.nth == 0)
        return false;
    if (++injection.seen < injection.nth)
        return false;
    injection = Injection{};
    return true;
}

} // namespace

FileCallOutcome NextFileCall(WinplatFileCall call)
{
    FileTesting& testing = Testing();
    DWORD number = ++testing.counters.calls[call];
    if (testing.proc != nullptr)
        testing.proc(call, number);
    bool fails = Hits(testing.failures[call]);
    bool shortens = call == WINPLAT_FILE_WRITE && Hits(testing.shortWrite);
    if (!fails && !shortens)
        return FileCallOutcome::Proceed;
    ++testing.counters.injectedFailures;
    return fails ? FileCallOutcome::Fail : FileCallOutcome::Short;
}

void WinplatFailFileCall(WinplatFileCall call, DWORD nth)
{
    if (call < 0 || call >= WINPLAT_FILE_CALL_KINDS)
        return;
    Testing().failures[call] = Injection{nth, 0};
}

void WinplatShortenFileWrite(DWORD nth)
{
    Testing().shortWrite = Injection{nth, 0};
}

void WinplatResetFileTesting()
{
    Testing() = FileTesting{};
}

WinplatFileCounters WinplatGetFileCounters()
{
    return Testing().counters;
}

void WinplatSetFileCallProc(WinplatFileCallProc proc)
{
    Testing().proc = proc;
}
