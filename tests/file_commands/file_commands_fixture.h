// A hidden frame as start-up makes it, one untitled document, and a user who
// answers the file dialogs and message boxes step by step while they wait.
#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "win/types.h"

namespace file_test {

// What the user does, one step each time a dialog or the program waits.
std::deque<std::function<void()>>& Steps();
BOOL RunNextStep();

// The DOS form of a host path ("/tmp/x" -> "C:\tmp\x").
std::string Dos(const std::string& path);
// Types `name` into the active file dialog's name field and presses OK (or
// Cancel), as the next step; `then` are the buttons pressed in the message
// boxes that follow, in order.
void ChooseInFileDialog(const std::string& name, std::vector<int> then = {});
void CancelFileDialog();

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool Exists(const std::string& path);

// A packed 24-bit DIB (header and bits) of one colour.
std::vector<uint8_t> SolidDib(int width, int height, COLORREF color);

// Writes to files stop at `bytes`: a full disk for everything written after.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// The text of the last message box, "" when none.
std::string LastMessageBoxText();
std::string WindowText(HWND window);

} // namespace file_test

class FileCommandsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A rectangle at (left, top, right, bottom) points in the active document
    // (making it counts as a change).
    int16_t AddRectangle(int16_t left, int16_t top, int16_t right, int16_t bottom);
    // Objects listed in the active document's layers.
    int CountObjects() const;
    // The active document saved at `path` as File > Save does for a native
    // document that already has that path.
    int16_t SaveInPlace(const std::string& dosPath);

    TempDir folder;
    HWND frame = 0;
};
