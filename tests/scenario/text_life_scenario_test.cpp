// The life of a typed text in a user's hands: what is typed reaches the saved
// file however the user saves or closes, every way of leaving a text really
// leaves it, a colour chosen while typing colours the text, and a commit that
// runs out of memory keeps what the text held before.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "core/alerts.h"
#include "document/font_table.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/long_menus.h"
#include "shell/frame/menu_numbers.h"
#include "shell/palettes/color_sets.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "text/text_attributes.h"
#include "text/text_edit.h"
#include "text/text_object_data.h"
#include "text/text_record.h"
#include "win/testing/memory.h"
#include "win/profile.h"
#include "win/system.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr DocPoint kFirstText{100, 100};
constexpr DocPoint kSecondText{100, 200};
// Inside the first text "Hello", nearer its end than its last letter.
constexpr DocPoint kEndOfFirstText{128, 107};
constexpr DocPoint kEmptyPaper{400, 330};
// The rectangle drawn beside the texts, and a point on its left edge.
constexpr DocPoint kShapeFrom{250, 100};
constexpr DocPoint kShapeTo{350, 160};
constexpr DocPoint kShapeEdge{250, 130};
// Cell of pure red in the Colors palette of the default colour set.
constexpr int kRedCell = 36;

// The characters of every text object, bottom to top.
std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (int16_t id : TopLevelObjects()) {
        if (GetObjectRecord(id)->kind == kKindText)
            texts.push_back(ObjectText(id));
    }
    return texts;
}

int16_t TopText()
{
    std::vector<int16_t> ids = TopLevelObjects();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (GetObjectRecord(*it)->kind == kKindText)
            return *it;
    }
    return -1;
}

// The styles the text's runs use, as stored in the object.
std::vector<TextStyle> StoredRunStyles(int16_t text)
{
    TextDataLayout layout;
    const uint8_t* data = TextObjectData(text, &layout);
    std::vector<TextStyle> styles;
    if (data == nullptr)
        return styles;
    for (uint16_t i = 0; i < layout.styleCount; ++i) {
        TextStyle style;
        std::memcpy(&style, data + layout.styleTableAt + i * sizeof(TextStyle), sizeof style);
        if (style.referenceCount != 0)
            styles.push_back(style);
    }
    return styles;
}

RECT TextScreenRect(int16_t text)
{
    const ObjectRecord* r = GetObjectRecord(text);
    return ScreenRectOf({r->bounds[0], r->bounds[1]}, {r->bounds[2], r->bounds[3]});
}

bool IsRed(COLORREF c)
{
    return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
}

bool IsDark(COLORREF c)
{
    return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

void TypeFirstText(Script& user, const std::string& text = "Hello")
{
    user.Tool(kTextTool);
    user.Click(kFirstText);
    user.Type(text);
}

bool HasTextLine(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines) {
        if (line.find("kind 2 ") != std::string::npos && line.find("text \"" + text + "\"") != std::string::npos)
            return true;
    }
    return false;
}

// File > Save Layer As with every layer chosen in the layer dialog ("Select
// All", then "Save"), the file dialog answered with the path.
void SaveAllLayersAs(Script& user, const std::string& path)
{
    user.Menu(kSaveLayerAs);
    user.Do([] {
        HWND dialog = GetActiveWindow();
        ASSERT_NE(GetDlgItem(dialog, 101), 0) << "no layer dialog is up";
        SendMessage(dialog, WM_COMMAND, 101, 0);
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    user.AnswerFileDialog(path);
}

// Save As and Save while the text is still being typed, and "Yes" to the
// question on closing: each writes what was typed.
TEST(TextLife, TypedTextReachesTheFileHoweverItIsSaved)
{
    struct Route {
        const char* name;
        std::function<void(Script&, const std::string&)> save;
        const char* saved;
    };
    const Route routes[] = {
        {"save as", [](Script& user, const std::string& path) {
             TypeFirstText(user);
             user.SaveAs(path);
             user.ExpectStableRepaint("text_life_saved_as");
             user.Quit();
         }, "Hello"},
        {"save in place", [](Script& user, const std::string& path) {
             TypeFirstText(user);
             user.SaveAs(path);
             user.Click(kEndOfFirstText);
             user.Type(" you");
             user.Menu(kSave);
             user.ExpectStableRepaint("text_life_saved_in_place");
             user.Menu(kClose);
             user.Quit();
         }, "Hello you"},
        {"yes on closing", [](Script& user, const std::string& path) {
             TypeFirstText(user);
             user.Quit({IDYES});
             user.AnswerFileDialog(path);
         }, "Hello"},
        {"yes on closing a saved document", [](Script& user, const std::string& path) {
             TypeFirstText(user);
             user.SaveAs(path);
             user.Click(kEndOfFirstText);
             user.Type(" you");
             user.AnswerNextBox(IDYES);
             user.Menu(kClose);
             user.Quit();
         }, "Hello you"},
        {"save layer as", [](Script& user, const std::string& path) {
             TypeFirstText(user);
             SaveAllLayersAs(user, path);
             user.ExpectStableRepaint("text_life_saved_layers");
             user.Quit({IDNO});
         }, "Hello"},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        TempDir folder;
        const std::string path = folder.file("typed.mrs");
        Script user;
        route.save(user, path);
        EXPECT_EQ(user.Run(), 0);
        std::vector<std::string> reopened = ReopenInFreshProgram(path);
        EXPECT_TRUE(HasTextLine(reopened, route.saved)) << ::testing::PrintToString(reopened);
        EXPECT_EQ(reopened.size(), 2u) << "one layer holding one text";
    }
}

// Save Layer As copies the layers out and leaves the document as it was: the
// same objects, nothing to save on closing, and every file written holds the
// document's objects.
TEST(TextLife, SaveLayerAsLeavesTheDocumentAsItWas)
{
    TempDir folder;
    const std::string path = folder.file("whole.mrs");
    const std::string firstLayers = folder.file("layers1.mrs");
    const std::string secondLayers = folder.file("layers2.mrs");
    std::vector<std::string> before, afterFirst, afterSecond;
    Script user;
    TypeFirstText(user);
    user.Tool(kRectangleTool);
    user.Drag(kShapeFrom, kShapeTo);
    user.SaveAs(path);
    user.Do([&] { before = DescribeDocument(); });
    SaveAllLayersAs(user, firstLayers);
    Hover(user, kEmptyPaper);
    user.ExpectStableRepaint("text_life_layers_saved");
    user.Do([&] { afterFirst = DescribeDocument(); });
    SaveAllLayersAs(user, secondLayers);
    user.Do([&] { afterSecond = DescribeDocument(); });
    Hover(user, kEmptyPaper);
    user.ExpectStableRepaint("text_life_layers_saved_twice");
    // Closing asks nothing: a question here would fail the script.
    user.Menu(kClose);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    ASSERT_TRUE(HasTextLine(before, "Hello")) << ::testing::PrintToString(before);
    EXPECT_EQ(afterFirst, before);
    EXPECT_EQ(afterSecond, before);
    std::vector<std::vector<std::string>> reopened = ReopenEachInFreshProgram({path, firstLayers, secondLayers});
    ASSERT_EQ(reopened.size(), 3u);
    for (const std::vector<std::string>& lines : reopened)
        EXPECT_EQ(lines, before);
}

// Revert while a text is typed: the saved text comes back, nothing of the
// edit is left on screen, and a text typed afterwards is a text of its own
// that reaches the file.
TEST(TextLife, RevertWhileTypingGivesBackTheSavedText)
{
    TempDir folder;
    const std::string path = folder.file("reverted.mrs");
    std::vector<std::string> textsAfterRevert, textsAtEnd;
    int16_t editedAfterRevert = 0;
    Script user;
    TypeFirstText(user);
    user.SaveAs(path);
    user.Click(kEndOfFirstText);
    user.Type(" you");
    user.AnswerNextBox(IDYES);
    user.Menu(kRevert);
    user.Do([&] {
        textsAfterRevert = Texts();
        editedAfterRevert = TEEditedObject();
    });
    user.ExpectStableRepaint("text_life_reverted");
    user.Tool(kTextTool);
    user.Click(kSecondText);
    user.Type("World");
    user.ExpectStableRepaint("text_life_typed_after_revert");
    user.Menu(kSave);
    user.Do([&] { textsAtEnd = Texts(); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);

    EXPECT_EQ(textsAfterRevert, (std::vector<std::string>{"Hello"}));
    EXPECT_EQ(editedAfterRevert, -1);
    EXPECT_EQ(textsAtEnd, (std::vector<std::string>{"Hello", "World"}));
    std::vector<std::string> reopened = ReopenInFreshProgram(path);
    EXPECT_TRUE(HasTextLine(reopened, "Hello")) << ::testing::PrintToString(reopened);
    EXPECT_TRUE(HasTextLine(reopened, "World")) << ::testing::PrintToString(reopened);
}

// Print while a text is typed prints what was typed: the page of a document
// whose only object is that text comes out, the text is left, and it stays
// on screen.
TEST(TextLife, PrintWhileTypingPrintsTheTypedText)
{
    std::string page;
    bool printed = false;
    int16_t edited = 0;
    Script user;
    user.Do([&] {
        WriteProfileString("devices", nullptr, nullptr);
        WriteProfileString("devices", "Office Raster", "RASTER,LPT1:");
        WriteProfileString("windows", "device", "Office Raster,RASTER,LPT1:");
        char folder[260] = {};
        GetWindowsDirectory(folder, sizeof folder);
        page = std::string(folder) + "/lpt1-1.png";
        std::remove(page.c_str());
    });
    TypeFirstText(user);
    user.AnswerNextBox(IDOK);
    user.Menu(kPrint);
    user.Do([&] {
        printed = !ReadFileBytes(page).empty();
        edited = TEEditedObject();
    });
    user.ExpectStableRepaint("text_life_printed");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    EXPECT_TRUE(printed) << "no page was printed";
    EXPECT_EQ(edited, -1);
    std::remove(page.c_str());
}

std::string FontName(int16_t number)
{
    unsigned char counted[32] = {};
    GetFontName(number, counted);
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The command of a Font menu item naming a font other than `font`, 0 when
// there is none; the menu is opened as a user's click opens it.
UINT OtherFontItem(const std::string& font)
{
    HWND frame = FrameWindow();
    SendMessage(frame, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame)), 0);
    HMENU menu = CachedMenuHandle(kMenuFont);
    for (int16_t item = 1; item < kMoreItem; ++item) {
        UINT id = MenuCommandId(kMenuFont, item);
        char label[256] = {};
        int16_t length = GetLongMenuItemText(menu, id, label, sizeof label - 1, 0);
        if (length <= 0)
            return 0;
        if (font != label)
            return id;
    }
    return 0;
}

// A Font, Style or Size menu choice while the text's characters are selected
// changes them and keeps the text edited; what is shown survives a repaint.
TEST(TextLife, TextMenuChoiceWhileTypingAppliesToTheSelectedCharacters)
{
    constexpr UINT kOtherFont = 0;  // found when the menu is open
    constexpr UINT kBold = 2306;
    constexpr UINT kItalic = 2307;
    constexpr UINT kSize24 = 2056;
    struct Choice {
        const char* name;
        UINT command;
        // The stored style, and whether its font is the chosen item's.
        std::function<bool(const TextStyle&, bool)> applied;
    };
    const Choice choices[] = {
        {"font", kOtherFont, [](const TextStyle&, bool fontIsItem) { return fontIsItem; }},
        {"bold", kBold, [](const TextStyle& s, bool) { return (s.face & 1) != 0; }},
        {"italic", kItalic, [](const TextStyle& s, bool) { return (s.face & 2) != 0; }},
        {"size 24", kSize24, [](const TextStyle& s, bool) { return s.size == 24; }},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.name);
        int16_t text = -1, edited = 0;
        std::vector<TextStyle> styles;
        std::string typed, item, fontBefore, fontAfter;
        Script user;
        TypeFirstText(user);
        user.Menu(kSelectAll);
        UINT command = choice.command;
        user.Do([&] {
            fontBefore = FontName(CurrentTextAttributes().font);
            if (command == kOtherFont)
                command = OtherFontItem(fontBefore);
        });
        user.Do([&] {
            ASSERT_NE(command, 0u) << "the Font menu lists no other font";
            char label[256] = {};
            GetLongMenuItemText(CachedMenuHandle(kMenuFont), command, label, sizeof label - 1, 0);
            item = label;
            PostMessage(FrameWindow(), WM_COMMAND, command, 0);
        });
        user.Do([&] {
            text = TopText();
            edited = TEEditedObject();
        });
        user.ExpectStableRepaint(std::string("text_life_menu_") + choice.name);
        user.Key(VK_END);
        user.Type("!");
        user.ExpectStableRepaint(std::string("text_life_menu_typed_") + choice.name);
        user.Key(VK_ESCAPE);
        user.Do([&] {
            styles = StoredRunStyles(text);
            typed = ObjectText(text);
            if (!styles.empty())
                fontAfter = FontName(styles[0].font);
        });
        ExpectStableViewRepaint(user, std::string("text_life_menu_left_") + choice.name);
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);

        if (choice.command == kOtherFont)
            ASSERT_NE(item, fontBefore) << "the chosen font is the one the text had";
        EXPECT_EQ(edited, text) << "the choice keeps the text being edited";
        EXPECT_EQ(typed, "Hello!");
        ASSERT_EQ(styles.size(), 1u) << "every character, the one typed after too, has the one style";
        EXPECT_TRUE(choice.applied(styles[0], fontAfter == item)) << "chose " << item << ", the text has " << fontAfter;
    }
}

// After each way of leaving a text, keys typed later never reach it.
TEST(TextLife, LeavingATextSendsLaterKeysElsewhere)
{
    struct Way {
        const char* name;
        std::function<void(Script&)> leave;
        bool textSelected;  // the arrow tool takes the text as the selection
        std::vector<std::string> texts;
    };
    const Way ways[] = {
        {"tool change", [](Script& user) { user.Tool(kSelectionTool); }, true, {"Hello"}},
        {"Esc", [](Script& user) { user.Key(VK_ESCAPE); }, true, {"Hello"}},
        {"click on paper", [](Script& user) { user.Click(kSecondText); }, false, {"Hello", "World"}},
        // The click over the shape begins a new text there.
        {"click on a shape", [](Script& user) { user.Click(kShapeEdge); }, false, {"Hello", "World"}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        int16_t text = -1;
        int16_t editedAfter = 0;
        bool selectedAfter = false;
        std::vector<std::string> textsAfter;
        size_t objectsAfter = 0;
        Script user;
        user.Tool(kRectangleTool);
        user.Drag(kShapeFrom, kShapeTo);
        TypeFirstText(user);
        user.Do([&] { text = TopText(); });
        way.leave(user);
        user.Do([&] {
            editedAfter = TEEditedObject();
            selectedAfter = IsObjectSelected(text) && GetSelectionState() == 1;
        });
        if (way.textSelected) {
            // The toolbox's boxes are not redrawn when the selection changes,
            // so only the view is compared here.
            ExpectStableViewRepaint(user, std::string("text_life_left_by_") + way.name);
            // A click on empty paper with the arrow selects nothing, so that
            // the keys below have nowhere to go.
            user.Click(kEmptyPaper);
        } else {
            user.ExpectStableRepaint(std::string("text_life_left_by_") + way.name);
        }
        user.Type("World");
        user.Key(VK_ESCAPE);
        user.Do([&] {
            textsAfter = Texts();
            objectsAfter = TopLevelObjects().size();
        });
        ExpectStableViewRepaint(user, std::string("text_life_typed_after_") + way.name);
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);

        ASSERT_GT(text, 1) << "typing made a text";
        EXPECT_NE(editedAfter, text) << "the text is still being edited";
        EXPECT_EQ(selectedAfter, way.textSelected);
        EXPECT_EQ(textsAfter, way.texts);
        EXPECT_EQ(objectsAfter, way.texts.size() + 1) << "the rectangle and the texts, nothing else";
    }
}

// A colour picked from the foreground box while a text is typed colours the
// selected characters, or with only the caret the characters typed next; the
// text is drawn once, stays after a repaint, and texts typed later show too.
TEST(TextLife, ColourChosenWhileTypingColoursTheTextSelection)
{
    struct Case {
        const char* name;
        bool selectAll;
        std::string typedAfter;
        size_t redRuns, blackRuns;
    };
    const Case cases[] = {
        {"selected characters", true, "", 1, 0},
        {"caret", false, "XY", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool redCell = false;
        int16_t edited = 0;
        int16_t first = -1;
        std::vector<TextStyle> styles;
        int redPixels = 0, darkPixels = 0;
        int redWhileEditing = 0, darkWhileEditing = 0;
        int secondDark = 0;
        std::vector<std::string> texts;

        Script user;
        user.Do([&] {
            ColorStruct color{};
            redCell = GetColorSetEntry(GetCurrentColorSet(), kRedCell - 1, &color, 1) != 0
                      && color.rgb.red == 0xFFFF && color.rgb.green == 0 && color.rgb.blue == 0;
        });
        TypeFirstText(user);
        if (c.selectAll)
            user.Menu(kSelectAll);
        ChooseInAttributeBox(user, kForeColorBox, kRedCell);
        user.ExpectStableRepaint(std::string("text_life_colour_chosen_") + c.name);
        user.Do([&] {
            edited = TEEditedObject();
            first = TopText();
        });
        user.Type(c.typedAfter);
        // With the caret at the end the characters show once: no copy of
        // them in the old colour is left beside the new one.
        user.Click(kEndOfFirstText);
        user.Do([&] {
            RECT around = TextScreenRect(first);
            around.left = static_cast<int16_t>(around.left - 12);
            darkWhileEditing = CountScreenPixels(around, IsDark);
            redWhileEditing = CountScreenPixels(around, IsRed);
        });
        user.ExpectStableRepaint(std::string("text_life_coloured_while_typing_") + c.name);
        user.Click(kSecondText);
        user.ExpectStableRepaint(std::string("text_life_coloured_") + c.name);
        user.Do([&] {
            styles = StoredRunStyles(first);
            redPixels = CountScreenPixels(TextScreenRect(first), IsRed);
            darkPixels = CountScreenPixels(TextScreenRect(first), IsDark);
        });
        user.Type("World");
        user.Key(VK_ESCAPE);
        ExpectStableViewRepaint(user, std::string("text_life_typed_after_colour_") + c.name);
        user.Do([&] {
            texts = Texts();
            secondDark = CountScreenPixels(TextScreenRect(TopText()), IsDark);
        });
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);

        ASSERT_TRUE(redCell) << "cell " << kRedCell << " of the default colours is not red";
        EXPECT_EQ(edited, first) << "choosing a colour keeps the text being edited";
        size_t red = 0, black = 0;
        for (const TextStyle& style : styles) {
            red += style.color.red == 0xFFFF && style.color.green == 0 && style.color.blue == 0;
            black += style.color.red == 0 && style.color.green == 0 && style.color.blue == 0;
        }
        EXPECT_EQ(red, c.redRuns);
        EXPECT_EQ(black, c.blackRuns);
        EXPECT_EQ(styles.size(), c.redRuns + c.blackRuns);
        EXPECT_GT(redWhileEditing, 10);
        EXPECT_GT(redPixels, 10) << "the text shows in red";
        if (c.blackRuns == 0) {
            EXPECT_EQ(darkWhileEditing, 0) << "the text is drawn twice";
            EXPECT_EQ(darkPixels, 0);
        } else {
            EXPECT_GT(darkPixels, 10) << "the characters typed before keep their colour";
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"Hello" + c.typedAfter, "World"}));
        EXPECT_GT(secondDark, 20) << "the later text shows";
    }
}

// When the memory for the written-back text cannot be had, the text keeps
// what it held before the edit, the user is told, and that is what is saved.
TEST(TextLife, CommitWithoutMemoryKeepsTheTextAsItWas)
{
    TempDir folder;
    const std::string path = folder.file("kept.mrs");
    int16_t text = -1;
    std::vector<uint8_t> dataBefore, dataAfter;
    int16_t boundsBefore[4] = {}, boundsAfter[4] = {};
    std::string typedMeanwhile;
    bool alerted = false;
    int16_t edited = 0;

    auto snapshot = [&](std::vector<uint8_t>* data, int16_t* bounds) {
        const ObjectRecord* r = GetObjectRecord(text);
        ASSERT_NE(r, nullptr);
        const auto* bytes = static_cast<const uint8_t*>(GetObjectDataPtr(text));
        data->assign(bytes, bytes + r->dataSize);
        std::memcpy(bounds, r->bounds, sizeof r->bounds);
    };
    Script user;
    TypeFirstText(user);
    user.Tool(kSelectionTool);
    user.Do([&] {
        text = TopText();
        snapshot(&dataBefore, boundsBefore);
    });
    user.Tool(kTextTool);
    user.Click(kEndOfFirstText);
    user.Type(" there, world");
    user.Do([&] {
        TextEditRecord* r = TERecordPtr(TEGlobalRecord());
        typedMeanwhile = std::string(static_cast<const char*>(HLock(r->text)), static_cast<size_t>(r->textLength));
        ClearAlertShown();
        WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    });
    user.Key(VK_ESCAPE);
    // While the alert is up the memory comes back; the user reads it and
    // presses OK.
    user.Do([&] {
        WinplatResetMemoryTesting();
        PostMessage(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
    user.Do([&] {
        alerted = AlertWasShown();
        edited = TEEditedObject();
        snapshot(&dataAfter, boundsAfter);
    });
    ExpectStableViewRepaint(user, "text_life_commit_failed");
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);

    ASSERT_GT(text, 1);
    EXPECT_EQ(typedMeanwhile, "Hello there, world") << "the keys went into the text";
    EXPECT_TRUE(alerted) << "the failure was not reported";
    EXPECT_EQ(edited, -1);
    EXPECT_EQ(dataAfter, dataBefore);
    EXPECT_EQ(std::vector<int16_t>(boundsAfter, boundsAfter + 4), std::vector<int16_t>(boundsBefore, boundsBefore + 4));
    EXPECT_TRUE(HasTextLine(ReopenInFreshProgram(path), "Hello"));
}

} // namespace
