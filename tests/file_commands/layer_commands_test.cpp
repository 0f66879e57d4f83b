// File > Save Layer As and Place: chosen layers become a new document with
// the active document's tables while the active document keeps every layer,
// and chosen layers of a native file are added at the top of the active
// document.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/active_document.h"
#include "core/record_store.h"
#include "core/services.h"
#include "basalt/dcluster.h"
#include "document/document_state.h"
#include "document/file_commands.h"
#include "document/file_commands_ole.h"
#include "document/font_table.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/place_command.h"
#include "document/save_layer_as.h"
#include "shapes/kinds/style_registry.h"
#include "shell/document/document_window.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "tests/native_documents/native_fixture.h"
#include "tests/support/test_layers.h"
#include "win/testing/dialog.h"
#include "win/user.h"
#include "win/user_controls.h"

using namespace file_test;

namespace {

// Runs the commands by queueing steps that act on each dialog as it appears, then inspects the
// active document or the file written. The fixture builds three layers, with a text object in the
// middle one, and adds a font, a named colour, a dash pattern and a document record to the
// document's tables. Steps must be queued in the order the dialogs come up: layers then file when
// saving, file then layers when placing. The helpers read whichever document is active, so a test
// that opens a file afterwards is checking that file.
void NameLayer(int16_t index, const std::string& name)
{
    LayerRecord* layer = GetLayerRecord(index);
    ASSERT_NE(layer, nullptr);
    // The name is a length byte followed by its characters, with no terminator: "Top" is stored as
    // 3, T, o, p. It must fit the field and a single length byte.
    layer->layerName[0] = static_cast<uint8_t>(name.size());
    std::memcpy(layer->layerName + 1, name.data(), name.size());
}

std::string LayerName(int16_t index)
{
    const LayerRecord* layer = GetLayerRecord(index);
    // A missing layer gives "?", so a comparison fails with a readable value instead of reading
    // through null.
    if (layer == nullptr)
        return "?";
    return std::string(reinterpret_cast<const char*>(layer->layerName + 1), layer->layerName[0]);
}

std::vector<int16_t> LayerIds(int16_t index)
{
    return TestLayerIds(index);
}

int32_t RegistryCount(void* cluster)
{
    // -1 tells a missing registry apart from an empty one, which gives 0.
    return cluster != nullptr ? static_cast<DCluster*>(cluster)->GetNumItems() : -1;
}

// In the layer dialog: checks what it shows, chooses the list items and
// presses `button`.
void ChooseLayersInDialog(std::vector<int> items, int button = IDOK,
                          const std::string& caption = "Select Layers To Save")
{
    // Captured by value, because the step runs inside the command, after this function has
    // returned.
    Steps().push_back([items, button, caption] {
        HWND dialog = GetActiveWindow();
        HWND list = GetDlgItem(dialog, 100);
        ASSERT_NE(list, 0) << "no layer dialog is up";
        EXPECT_EQ(WindowText(dialog), caption);
        // Nothing is selected yet, so OK and Select None must both start disabled.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 102)));
        char first[32] = "";
        SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
        // The list runs opposite to the layer indexes: with three layers, item 0 is layer 2 and
        // item 2 is layer 0.
        EXPECT_STREQ(first, "Top") << "the top layer comes first";
        for (int item : items) {
            SendMessage(list, LB_SETSEL, TRUE, item);
            // LB_SETSEL does not notify the parent, so the selection change is sent by hand for
            // the dialog to update its buttons. The control handle goes in the low word and the
            // notification code in the high word.
            SendMessage(dialog, WM_COMMAND, 100, MAKELPARAM(list, LBN_SELCHANGE));
        }
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0, !items.empty());
        // Posted, not sent, so that the step has finished before the dialog handles the button.
        PostMessage(dialog, WM_COMMAND, button, 0);
    });
}

class LayerCommandsTest : public FileCommandsTest {
protected:
    void SetUp() override
    {
        FileCommandsTest::SetUp();
        // As the program's start does once the frame exists.
        OleInitCore(GetServiceEntry());
        NameLayer(0, "Bottom");
        AddRectangle(0, 0, 20, 20);
        middle_ = AddTestLayer(true, [&] {
            // The length byte is a separate literal because the C of Courier is a hex digit and
            // would be taken into the escape. 0x0b is 11, the length of the name.
            char courier[] = "\x0b" "Courier New";
            int16_t number = 0;
            ASSERT_GT(GetFontNumber(courier, &number), 0);
            font_ = number;
            text_ = NewObjectId();
            ASSERT_EQ(InitObjectRecord(kKindText, text_), 0);
            std::vector<uint8_t> data = native_test::TextWithFont(font_);
            ASSERT_EQ(SetObjectData(text_, data.data(), static_cast<int32_t>(data.size())), 1);
            // Added after the text, so the layer lists the text first and the rectangle second,
            // the order the first test checks.
            AddRectangle(30, 30, 60, 60);
        });
        NameLayer(middle_, "Middle");
        int16_t top = AddTestLayer(true, [&] { AddRectangle(5, 5, 9, 9); });
        NameLayer(top, "Top");
        std::array<uint8_t, kColorStructSize> red{};
        red[0] = 1;
        // Byte 16 holds the name's length, 3, and the letters follow from byte 17.
        red[16] = 3;
        std::memcpy(&red[17], "Red", 3);
        ASSERT_EQ(FindOrAddNamedColor(red.data()), 1);
        DashRecord dash{};
        dash.count = 2;
        // Each length sits in the upper 16 bits, so 4 is stored as 262144.
        dash.lengths[0] = 4 << 16;
        dash.lengths[1] = 2 << 16;
        ASSERT_GT(FindOrAddDashPattern(&dash), 0);
        // A document record whose cached handle is out, as a tool keeps one.
        Handle note = NewHandle(4, GMEM_MOVEABLE);
        ASSERT_NE(note, 0);
        std::memcpy(HLock(note), "note", 4);
        ASSERT_EQ(AddDocRecord(kNoteCreator, kNoteType, note, 128, "note"), 1);
        ASSERT_NE(GetDocRecord(kNoteCreator, kNoteType, 128, nullptr), 0);
        // Taken once the layers are complete; ExpectActiveDocumentWhole compares against these
        // lists.
        for (int16_t i = 0; i < 3; ++i)
            before_.push_back(LayerIds(i));
        window_ = GetActiveDocWindow();
    }

    void TearDown() override
    {
        // Undone before the base teardown, the reverse of the order in SetUp.
        OleInitCore(nullptr);
        FileCommandsTest::TearDown();
    }

    // The active document still has its three layers and their objects.
    void ExpectActiveDocumentWhole()
    {
        // Checked first, because the layer helpers below would otherwise describe some other
        // document.
        EXPECT_EQ(GetActiveDocWindow(), window_);
        // An ASSERT in a helper leaves only the helper, so the calling test goes on after a
        // failure here.
        ASSERT_EQ(LayerCount(), 3);
        EXPECT_EQ(LayerName(0), "Bottom");
        EXPECT_EQ(LayerName(1), "Middle");
        EXPECT_EQ(LayerName(2), "Top");
        for (int16_t i = 0; i < 3; ++i)
            EXPECT_EQ(LayerIds(i), before_[i]) << "layer " << i;
        EXPECT_EQ(GetObjectRecord(text_)->kind, kKindText);
        ExpectNoteRecord();
    }

    static void ExpectNoteRecord()
    {
        Handle note = GetDocRecord(kNoteCreator, kNoteType, 128, nullptr);
        ASSERT_NE(note, 0);
        // The size is settled first so that the comparison cannot read past the block.
        ASSERT_EQ(GetHandleSize(note), 4);
        EXPECT_EQ(std::memcmp(HLock(note), "note", 4), 0);
    }

    // The letters are packed lowest byte first: kNoteType, read from its low byte, is 4E 4F 54 45,
    // which spells NOTE.
    static constexpr FourCharCode kNoteCreator = 0x54534554; // 'TEST'
    static constexpr FourCharCode kNoteType = 0x45544F4E;    // 'NOTE'

    bool FolderEmpty() const { return std::filesystem::is_empty(folder.path()); }

    int16_t middle_ = 0;
    int16_t text_ = 0;
    int16_t font_ = 0;
    HWND window_ = 0;
    std::vector<std::vector<int16_t>> before_;
};

} // namespace

TEST_F(LayerCommandsTest, OneOfThreeLayersBecomesADocumentWithTheDocumentsTables)
{
    const std::string path = folder.file("MIDDLE.MRS");
    ChooseLayersInDialog({1});
    ChooseInFileDialog(Dos(path));
    EXPECT_EQ(SaveLayerAsCommand(), 0);
    // An empty queue shows that both dialogs came up and used their steps.
    EXPECT_TRUE(Steps().empty());
    ExpectActiveDocumentWhole();
    ASSERT_TRUE(Exists(path));

    ASSERT_EQ(OpenDocumentByPath(Dos(path).c_str(), 0, 0), 0);
    // The opened file must be the active document now, or the checks below would read the source
    // again.
    ASSERT_NE(GetActiveDocWindow(), window_);
    ASSERT_EQ(LayerCount(), 1);
    EXPECT_EQ(LayerName(0), "Middle");
    std::vector<int16_t> ids = LayerIds(0);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(GetObjectRecord(ids[0])->kind, kKindText);
    EXPECT_EQ(GetObjectRecord(ids[1])->kind, kKindRectangle);
    // The text still names Courier New, whatever number the font has now.
    const auto* text = static_cast<const uint8_t*>(GetObjectDataPtr(ids[0]));
    ASSERT_NE(text, nullptr);
    unsigned char name[32];
    // The number stored in the text is looked up in the opened document, so the check is on the
    // name and not on equality with font_.
    GetFontName(static_cast<int16_t>(ReadLE16(text + every_kind::PlainTextFontAt(2))), name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Courier New");
    EXPECT_EQ(RegistryCount(ActiveDocument().namedColorRegistry), 1);
    EXPECT_GT(RegistryCount(ActiveDocument().dashRegistry), 0);
    ExpectNoteRecord();
}

TEST_F(LayerCommandsTest, TwoLayersKeepTheirOrder)
{
    const std::string path = folder.file("TWO.MRS");
    ChooseLayersInDialog({0, 2}); // Top and Bottom
    ChooseInFileDialog(Dos(path));
    EXPECT_EQ(SaveLayerAsCommand(), 0);
    ExpectActiveDocumentWhole();
    ASSERT_EQ(OpenDocumentByPath(Dos(path).c_str(), 0, 0), 0);
    ASSERT_EQ(LayerCount(), 2);
    // Layers 0 and 2 of the source become 0 and 1, still counted from the bottom although the list
    // shows the top first.
    EXPECT_EQ(LayerName(0), "Bottom");
    EXPECT_EQ(LayerName(1), "Top");
    EXPECT_EQ(LayerIds(0).size(), 1u);
    EXPECT_EQ(LayerIds(1).size(), 1u);
}

TEST_F(LayerCommandsTest, CancelInEitherDialogChangesAndWritesNothing)
{
    struct Case {
        const char* what;
        bool cancelLayers;
    };
    // Both cases run on the same document and folder, so the second also relies on the first
    // having left them untouched.
    for (const Case& c : {Case{"layer dialog", true}, Case{"file dialog", false}}) {
        int16_t changes = TheDocumentState().changeCount;
        if (c.cancelLayers) {
            // No file dialog step is queued, since cancelling the layers must end the command
            // before that dialog.
            ChooseLayersInDialog({1}, IDCANCEL);
        } else {
            ChooseLayersInDialog({1});
            CancelFileDialog();
        }
        // Cancelling a save returns 0, while a cancelled PlaceCommand returns 1.
        EXPECT_EQ(SaveLayerAsCommand(), 0) << c.what;
        EXPECT_TRUE(Steps().empty()) << c.what;
        EXPECT_TRUE(FolderEmpty()) << c.what;
        EXPECT_EQ(TheDocumentState().changeCount, changes) << c.what;
        ExpectActiveDocumentWhole();
    }
}

TEST_F(LayerCommandsTest, AFailingWriteLeavesNoFile)
{
    const std::string path = folder.file("FULL.MRS");
    ChooseLayersInDialog({1});
    // The extra IDOK answers the message about the failed write.
    ChooseInFileDialog(Dos(path), {IDOK});
    {
        // The limit holds only within this block, so the checks after it run without it.
        FileSizeLimit full(64);
        // The return value is 0 even when the write fails, so the failure shows only in the
        // used-up button press and the missing file.
        EXPECT_EQ(SaveLayerAsCommand(), 0);
    }
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "the failure was reported";
    EXPECT_FALSE(Exists(path));
    ExpectActiveDocumentWhole();
}

TEST_F(LayerCommandsTest, PlaceAddsTheChosenLayersOfAFileAtTheTopInTheFilesOrder)
{
    const std::string path = folder.file("THREE.MRS");
    ASSERT_EQ(SaveInPlace(Dos(path)), 0);
    // The new document becomes the target; the fixture's document stays open behind it, which is
    // why two are counted at the end.
    ASSERT_EQ(NewDocument(1), 0);
    HWND target = GetActiveDocWindow();
    const std::vector<int16_t> own = {AddRectangle(1, 1, 2, 2)};

    ChooseInFileDialog(Dos(path));
    ChooseLayersInDialog({0, 2}, IDOK, "Select Layers To Place"); // Top and Bottom
    EXPECT_EQ(PlaceCommand(), 0);
    EXPECT_TRUE(Steps().empty());
    ASSERT_EQ(GetActiveDocWindow(), target);
    ASSERT_EQ(LayerCount(), 3);
    // The target's own layer stays at index 0, and the file's layers 0 and 2 land above it as 1
    // and 2.
    EXPECT_EQ(LayerIds(0), own);
    EXPECT_EQ(LayerName(1), "Bottom");
    EXPECT_EQ(LayerName(2), "Top");
    ASSERT_EQ(LayerIds(1).size(), 1u);
    ASSERT_EQ(LayerIds(2).size(), 1u);
    EXPECT_EQ(GetObjectRecord(LayerIds(1)[0])->kind, kKindRectangle);
    // Placed objects need ids of their own in the target, distinct from the rectangle already
    // there.
    for (int16_t id : {LayerIds(1)[0], LayerIds(2)[0]})
        EXPECT_NE(id, own[0]);
    EXPECT_EQ(CurrentLayer(), 2) << "the last placed layer is current";

    // The file's own document was only borrowed.
    EXPECT_EQ(OpenDocumentCount(), 2);
}

TEST_F(LayerCommandsTest, PlacingAOneLayerFileShowsNoLayerDialog)
{
    ASSERT_EQ(NewDocument(1), 0);
    AddRectangle(3, 3, 8, 8);
    AddRectangle(4, 4, 9, 9);
    const std::string path = folder.file("ONE.MRS");
    ASSERT_EQ(SaveInPlace(Dos(path)), 0);
    ASSERT_EQ(NewDocument(1), 0);

    // Only the file step is queued; with a single layer there is nothing to choose.
    ChooseInFileDialog(Dos(path));
    EXPECT_EQ(PlaceCommand(), 0);
    ASSERT_EQ(LayerCount(), 2);
    // The new document's empty layer remains at the bottom, and both rectangles arrive in the
    // layer above it.
    EXPECT_EQ(LayerIds(0).size(), 0u);
    EXPECT_EQ(LayerIds(1).size(), 2u);
}

TEST_F(LayerCommandsTest, ACancelledPlaceLeavesTheDocumentAsItWas)
{
    const std::string path = folder.file("THREE.MRS");
    ASSERT_EQ(SaveInPlace(Dos(path)), 0);
    // Zeroed after the save, so any change counted by the cancelled command shows up below.
    TheDocumentState().changeCount = 0;

    ChooseInFileDialog(Dos(path));
    ChooseLayersInDialog({1}, IDCANCEL, "Select Layers To Place");
    // 1 means nothing was placed; a completed place returns 0.
    EXPECT_EQ(PlaceCommand(), 1);
    EXPECT_TRUE(Steps().empty());
    ExpectActiveDocumentWhole();
    EXPECT_EQ(TheDocumentState().changeCount, 0);

    // A file that is not a document says nothing and changes nothing.
    WriteBytes(folder.file("NOTES.TXT"), {'h', 'i'});
    ChooseInFileDialog(Dos(folder.file("NOTES.TXT")));
    EXPECT_EQ(PlaceCommand(), 1);
    ExpectActiveDocumentWhole();
}

TEST_F(LayerCommandsTest, SelectAllAndSelectNoneSetEveryLayerAndTheButtons)
{
    Steps().push_back([] {
        HWND dialog = GetActiveWindow();
        HWND list = GetDlgItem(dialog, 100);
        ASSERT_NE(list, 0) << "no layer dialog is up";
        // Sent, not posted, so the selection and the buttons can be checked straight away.
        SendMessage(dialog, WM_COMMAND, 101, 0);
        EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 3);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 102)));
        SendMessage(dialog, WM_COMMAND, 102, 0);
        EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 102)));
        // Selects everything again, because OK is disabled while nothing is selected.
        SendMessage(dialog, WM_COMMAND, 101, 0);
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    const std::string path = folder.file("ALL.MRS");
    ChooseInFileDialog(Dos(path));
    EXPECT_EQ(SaveLayerAsCommand(), 0);
    ExpectActiveDocumentWhole();
    ASSERT_EQ(OpenDocumentByPath(Dos(path).c_str(), 0, 0), 0);
    ASSERT_EQ(LayerCount(), 3);
    EXPECT_EQ(LayerName(0), "Bottom");
    EXPECT_EQ(LayerName(1), "Middle");
    EXPECT_EQ(LayerName(2), "Top");
    // The middle layer must keep both its text and its rectangle.
    EXPECT_EQ(LayerIds(1).size(), 2u);
}
