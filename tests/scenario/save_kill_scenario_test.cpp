// A save cut short by the end of the process, as a crash or a power cut ends
// it: the program is started again as a child, opens a large document,
// changes it and saves, and is killed before one of the save's file calls.
// Whatever the moment, the document's name holds the old document or the
// new one, whole, and a fresh start of the program opens it.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "shell/frame/frame_window.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_child.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/testing/file.h"
#include "win/user.h"
#include "win/user_clipboard.h"

using namespace scenario;

namespace {

constexpr const char* kSaveChild = "scenario-save-killed";
constexpr const char* kDocumentName = "PLAN.MRS";

// --- In the child ------------------------------------------------------------

DWORD gKillAt = 0; // the file call the process does not live to make; 0 none
std::string gCalls; // one letter for each file call of the save

void CountFileCall(WinplatFileCall call, DWORD)
{
    static const char kLetters[] = "orwcm";
    gCalls.push_back(call < WINPLAT_FILE_CALL_KINDS ? kLetters[call] : '?');
    if (gKillAt != 0 && gCalls.size() == gKillAt)
        raise(SIGKILL);
}

// Opens the document through File > Open, draws an oval and saves; writes
// the letters of the save's file calls to the output file.
int SaveKilledChild()
{
    const char* document = getenv("MARDEL_SAVE_DOCUMENT");
    const char* output = getenv("MARDEL_SAVE_OUTPUT");
    const char* killAt = getenv("MARDEL_SAVE_KILL_AT");
    if (document == nullptr || output == nullptr || killAt == nullptr)
        return 2;
    gKillAt = static_cast<DWORD>(std::strtoul(killAt, nullptr, 10));
    Script user;
    user.Menu(kOpen);
    user.AnswerFileDialog(document);
    user.Tool(kOvalTool);
    user.Drag({300, 200}, {380, 260});
    user.Do([] {
        WinplatResetFileTesting();
        WinplatSetFileCallProc(CountFileCall);
    });
    user.Menu(kSave);
    user.Do([output] {
        WinplatSetFileCallProc(nullptr);
        std::ofstream(output) << gCalls;
    });
    user.Quit();
    int result = user.Run();
    return result == 0 && !testing::Test::HasFailure() ? 0 : 1;
}

const TestChildRegistration kRegisterSaveKilled(kSaveChild, SaveKilledChild);

// --- In the test -------------------------------------------------------------

// A 24-bit DIB of noise, which no packing makes small.
HGLOBAL NoiseDib(int width, int height)
{
    const int row = (width * 3 + 3) / 4 * 4;
    const DWORD bytes = static_cast<DWORD>(sizeof(BITMAPINFOHEADER) + row * height);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    if (header == nullptr)
        return block;
    std::memset(header, 0, bytes);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    auto* bits = reinterpret_cast<uint8_t*>(header + 1);
    uint32_t seed = 12345;
    for (int i = 0; i < row * height; ++i) {
        seed = seed * 1103515245u + 12345u;
        bits[i] = static_cast<uint8_t>(seed >> 16);
    }
    GlobalUnlock(block);
    return block;
}

struct Child {
    pid_t pid = -1;
    std::string folder;
    DWORD killAt = 0;
};

// Starts the saving child on a copy of `document` in `folder`.
Child StartSaveChild(const std::string& folder, const std::vector<uint8_t>& document, DWORD killAt)
{
    Child child{-1, folder, killAt};
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + kDocumentName, std::ios::binary)
        .write(reinterpret_cast<const char*>(document.data()), static_cast<std::streamsize>(document.size()));
    std::vector<std::string> settings = {
        std::string("MARDEL_TEST_CHILD=") + kSaveChild,
        "MARDEL_SAVE_DOCUMENT=" + folder + "/" + kDocumentName,
        "MARDEL_SAVE_OUTPUT=" + folder + ".calls",
        "MARDEL_SAVE_KILL_AT=" + std::to_string(killAt),
    };
    std::vector<char*> environment;
    for (std::string& setting : settings)
        environment.push_back(setting.data());
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "MARDEL_TEST_CHILD=", 18) != 0 && std::strncmp(*entry, "MARDEL_SAVE_", 12) != 0)
            environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* arguments[] = {self, nullptr};
    if (posix_spawn(&child.pid, self, nullptr, nullptr, arguments, environment.data()) != 0)
        child.pid = -1;
    return child;
}

// The child's status; one that has not ended in a minute is stopped and
// counts as failed.
int WaitFor(const Child& child)
{
    if (child.pid < 0)
        return -1;
    int status = 0;
    for (int tick = 0; tick < 6000; ++tick) {
        pid_t ended = waitpid(child.pid, &status, WNOHANG);
        if (ended == child.pid)
            return status;
        if (ended < 0)
            return -1;
        usleep(10000);
    }
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &status, 0);
    ADD_FAILURE() << "the saving child did not end";
    return -1;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The moments to kill at: before every call when there are few; else before
// and after every open, commit and move, and before calls spread over the
// rest.
std::vector<DWORD> KillPoints(const std::string& calls)
{
    constexpr size_t kMost = 22;
    std::set<DWORD> points;
    const DWORD count = static_cast<DWORD>(calls.size());
    if (count + 1 <= kMost) {
        for (DWORD n = 1; n <= count + 1; ++n)
            points.insert(n);
    } else {
        for (DWORD n = 1; n <= count; ++n) {
            const char call = calls[n - 1];
            if (call == 'c' || call == 'm' || call == 'o') {
                points.insert(n);
                points.insert(n + 1);
            }
        }
        const size_t spread = points.size() < kMost ? kMost - points.size() : 1;
        const DWORD step = count / static_cast<DWORD>(spread) + 1;
        for (DWORD n = 1; n <= count + 1; n += step)
            points.insert(n);
        points.insert(count + 1);
    }
    return std::vector<DWORD>(points.begin(), points.end());
}

TEST(SaveKillScenario, ASaveKilledBeforeAnyOfItsFileCallsLeavesTheOldOrTheNewDocument)
{
    TempDir folder;
    const std::string original = folder.file(kDocumentName);
    std::vector<std::string> before;

    // A large document: a pasted picture of noise and a rectangle.
    Script user;
    user.Do([] {
        ASSERT_TRUE(OpenClipboard(FrameWindow()));
        EmptyClipboard();
        SetClipboardData(CF_DIB, NoiseDib(200, 200));
        CloseClipboard();
    });
    user.Menu(kPaste);
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.SaveAs(original);
    user.Do([&] { before = DescribeDocument(); });
    user.Quit();
    ASSERT_EQ(user.Run(), 0);
    const std::vector<uint8_t> oldBytes = ReadFileBytes(original);
    ASSERT_GT(oldBytes.size(), 100000u) << "the picture is in the document";
    ASSERT_GT(before.size(), 2u);
    ASSERT_EQ(ReopenInFreshProgram(original), before);

    // The whole save once: its file calls, and the new document.
    const Child whole = StartSaveChild(folder.file("whole"), oldBytes, 0);
    ASSERT_EQ(WaitFor(whole), 0) << "the child that saved to the end";
    const std::string calls = ReadText(whole.folder + ".calls");
    const std::string saved = whole.folder + "/" + kDocumentName;
    const std::vector<uint8_t> newBytes = ReadFileBytes(saved);
    ASSERT_NE(newBytes, oldBytes);
    const std::vector<std::string> after = ReopenInFreshProgram(saved);
    ASSERT_EQ(after.size(), before.size() + 1) << "the oval is in the saved document";
    ASSERT_NE(calls.find('m'), std::string::npos) << calls;

    // A few children at a time, each killed at its moment.
    const std::vector<DWORD> points = KillPoints(calls);
    constexpr size_t kAtOnce = 4;
    std::vector<Child> ended;
    for (size_t first = 0; first < points.size(); first += kAtOnce) {
        std::vector<Child> running;
        for (size_t i = first; i < points.size() && i < first + kAtOnce; ++i)
            running.push_back(StartSaveChild(folder.file("kill" + std::to_string(points[i])), oldBytes, points[i]));
        for (const Child& child : running) {
            SCOPED_TRACE(child.killAt);
            const int status = WaitFor(child);
            if (child.killAt <= calls.size()) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            }
            ended.push_back(child);
        }
    }

    std::vector<std::string> paths;
    for (const Child& child : ended)
        paths.push_back(child.folder + "/" + kDocumentName);
    const std::vector<std::vector<std::string>> reopened = ReopenEachInFreshProgram(paths);
    int oldOnes = 0;
    int newOnes = 0;
    for (size_t i = 0; i < ended.size(); ++i) {
        const Child& child = ended[i];
        SCOPED_TRACE(testing::Message() << "killed before call " << child.killAt << " of " << calls);
        const std::vector<uint8_t> bytes = ReadFileBytes(paths[i]);
        const bool isOld = bytes == oldBytes;
        EXPECT_TRUE(isOld || bytes == newBytes) << "the name holds neither document whole";
        oldOnes += isOld ? 1 : 0;
        newOnes += isOld ? 0 : 1;
        EXPECT_EQ(reopened[i], isOld ? before : after);
        // Beside it only the backup, a whole copy of the old document, and
        // temporary files the save did not live to remove.
        for (const auto& entry : std::filesystem::directory_iterator(child.folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "PLAN.bak") {
                EXPECT_TRUE(ReadFileBytes(entry.path().string()) == oldBytes);
            } else if (name != kDocumentName) {
                EXPECT_EQ(name.rfind("~SAV", 0), 0u) << name;
            }
        }
    }
    EXPECT_GT(oldOnes, 0);
    EXPECT_GT(newOnes, 0);
}

} // namespace
