// A document whose object records disagree about their data is not written:
// Save keeps the file on disk as it was and says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alerts.h"
#include "document/document_state.h"
#include "document/file_commands.h"
#include "document/heap_check.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "win/user.h"

using namespace file_test;

namespace {

struct AlertSeen {
    std::string problem;
    std::string info;
};

// Reads the alert that is up and presses OK.
void AnswerAlert(std::vector<AlertSeen>* seen)
{
    Steps().push_back([seen] {
        HWND alert = GetActiveWindow();
        char problem[128] = "";
        char info[64] = "";
        GetDlgItemText(alert, kAlertProblemItem, problem, sizeof problem);
        GetDlgItemText(alert, kAlertInfoItem, info, sizeof info);
        seen->push_back({problem, info});
        PostMessage(alert, WM_COMMAND, IDOK, 0);
    });
}

TEST_F(FileCommandsTest, ADocumentWhoseObjectsShareBytesIsNotWrittenOverItsFile)
{
    const int16_t first = AddRectangle(0, 0, 50, 50);
    const int16_t second = AddRectangle(60, 0, 110, 50);
    uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(SetObjectData(first, bytes, sizeof bytes), 1);
    ASSERT_EQ(SetObjectData(second, bytes, sizeof bytes), 1);
    const std::string path = folder.file("kept.mrs");
    ASSERT_EQ(SaveInPlace(Dos(path)), 0);
    const std::vector<uint8_t> before = ReadBytes(path);
    ASSERT_GT(before.size(), 1000u);

    // The second record is made to claim bytes of the first.
    ObjectRecord* record = GetObjectRecord(second);
    const uint16_t ownOffset = record->dataOffset;
    record->dataOffset = static_cast<uint16_t>(GetObjectRecord(first)->dataOffset + 4);
    ASSERT_EQ(CheckDocumentHeap(), 0);
    TheDocumentState().changeCount = 2;

    std::vector<AlertSeen> seen;
    AnswerAlert(&seen);
    AnswerAlert(&seen);
    EXPECT_EQ(SaveInPlace(Dos(path)), 1);
    ASSERT_EQ(seen.size(), 2u) << "the damage, then the failed save";
    EXPECT_EQ(seen[0].problem, "This file is damaged!  Will try to open.");
    EXPECT_EQ(seen[0].info, "-1 / -11168");
    EXPECT_EQ(ReadBytes(path), before) << "the file on disk is the one saved before";
    EXPECT_FALSE(Exists(folder.file("kept.bak")));
    EXPECT_FALSE(Exists(folder.file("KEPT.BAK")));

    // Save As to a new name leaves no file behind either.
    seen.clear();
    const std::string other = folder.file("other.mrs");
    ChooseInFileDialog(Dos(other));
    AnswerAlert(&seen);
    AnswerAlert(&seen);
    EXPECT_EQ(SaveDocumentCommand(1), 1);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(Exists(other));
    EXPECT_FALSE(Exists(folder.file("OTHER.MRS")));
    EXPECT_TRUE(Steps().empty());

    // Mended, the document saves again.
    GetObjectRecord(second)->dataOffset = ownOffset;
    TheDocumentState().changeCount = 2;
    EXPECT_EQ(SaveInPlace(Dos(path)), 0);
    EXPECT_NE(ReadBytes(path), before);
}

} // namespace
