// Text laid out as it is drawn, in a user's hands: a paragraph in capitals
// breaks and places its caret where its glyphs are, Japanese text breaks by
// the kinsoku rules, vertical Japanese text is typed, clicked, selected and
// edited down its column, the pointer over text is told, and a document
// whose font the reopening machine lacks is laid out with the substitute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "document/font_table.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "shell/document/document_window.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "text/text_attributes.h"
#include "text/text_edit.h"
#include "text/text_hit.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "text/text_measure.h"
#include "text/text_object_data.h"
#include "text/text_record.h"
#include "text/text_selection.h"
#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/testing/display.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kSmallCaps = 2312;
constexpr DocPoint kEmptyPaper{420, 330};

int16_t NumberOfFont(const char* name)
{
    char counted[64] = {};
    counted[0] = static_cast<char>(std::strlen(name));
    std::memcpy(counted + 1, name, std::strlen(name));
    int16_t number = 0;
    GetFontNumber(counted, &number);
    return number;
}

// What the next typed text takes, as the Type Specs tool leaves it.
void SetNextTextAttributes(const std::function<void(TextAttributeSet&)>& change)
{
    TextAttributeSet a = CurrentTextAttributes();
    change(a);
    SetCurrentTextAttributes(a);
}

// The bytes an input method hands the program for a composed string: one
// WM_CHAR per byte, lead byte first, to the window with the focus.
void Compose(Script& user, const std::string& bytes)
{
    user.Do([bytes] {
        HWND focus = GetFocus();
        ASSERT_NE(focus, 0);
        for (char c : bytes)
            PostMessage(focus, WM_CHAR, static_cast<uint8_t>(c), 1);
    });
}

std::vector<int32_t> LineStartsOf(Handle record)
{
    std::vector<int32_t> starts;
    TextEditRecord* r = TERecordPtr(record);
    for (int i = 0; r != nullptr && i <= r->lineCount; ++i)
        starts.push_back(TELineStarts(r)[i]);
    return starts;
}

std::string TextOf(Handle record)
{
    TextEditRecord* r = TERecordPtr(record);
    return r == nullptr ? std::string() : std::string(static_cast<const char*>(HLock(r->text)), r->textLength);
}

bool IsInk(COLORREF c)
{
    return GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110;
}

// The rightmost inked screen column of a band of the view, -1 when none.
int RightmostInk(const RECT& screen)
{
    int found = -1;
    for (int y = screen.top; y < screen.bottom; ++y)
        for (int x = screen.left; x < screen.right; ++x)
            if (IsInk(WinplatTestScreenPixel(x, y)) && x > found)
                found = x;
    return found;
}

RECT ToScreen(RECT window)
{
    HWND view = GetActiveView();
    POINT a{window.left, window.top}, b{window.right, window.bottom};
    ClientToScreen(view, &a);
    ClientToScreen(view, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

struct CaseCase {
    const char* name;
    uint32_t caseFlags;  // set as the next text's attribute, 0 for the menu's Small Caps
};

TEST(TextLayoutScenario, ACapitalisedParagraphBreaksAndPlacesItsCaretWhereItsGlyphsAre)
{
    const std::string paragraph = "the quick brown fox jumps over the lazy dog and runs far";
    for (CaseCase c : {CaseCase{"small caps", 0}, CaseCase{"all caps", kCaseAllCaps}, CaseCase{"title", kCaseTitle}}) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string path = folder.file("caps.mrs");
        std::vector<int32_t> starts;
        std::vector<std::pair<int, int>> inkAndCaret;
        int boxRight = 0, widestInk = 0;
        std::string stored;
        Script user;
        user.Do([&] {
            SetNextTextAttributes([&](TextAttributeSet& a) {
                a.size = 18;
                a.caseFlags = c.caseFlags;
            });
        });
        user.Tool(kTextTool);
        // A box 200 points wide: the text wraps inside it.
        user.Drag({100, 100}, {300, 130});
        user.Type(paragraph);
        if (c.caseFlags == 0) {
            user.Menu(kSelectAll);
            user.Menu(kSmallCaps);
            user.Key(VK_END, kCtrl);
        }
        user.Snapshot(std::string("text_caps_") + c.name);
        user.Do([&] {
            Handle record = TEGlobalRecord();
            starts = LineStartsOf(record);
            TELockedState locked(record);
            boxRight = ToScreen(locked.state.windowRect).right;
            for (int16_t line = 0; line < locked.state.lineCount; ++line) {
                RECT caret;
                TEOffsetToPoint(record, TETrimmedLineEnd(&locked.state, line), &caret, 3, nullptr, &locked.state);
                RECT band = ToScreen(caret);
                band.left = ToScreen(locked.state.windowRect).left;
                band.right = boxRight + 30;
                int ink = RightmostInk(band);
                inkAndCaret.push_back({ink, ToScreen(caret).left});
                widestInk = ink > widestInk ? ink : widestInk;
            }
        });
        user.ExpectStableRepaint(std::string("text_caps_") + c.name);
        user.Tool(kSelectionTool);
        user.Click(kEmptyPaper);
        user.SaveAs(path);
        user.Do([&] {
            for (int16_t id : TopLevelObjects())
                if (GetObjectRecord(id)->kind == kKindText)
                    stored = ObjectText(id);
        });
        user.Quit();
        ASSERT_EQ(user.Run(), 0);

        ASSERT_GE(starts.size(), 3u) << "the paragraph takes several lines";
        for (size_t i = 0; i < inkAndCaret.size(); ++i) {
            // The caret after a line's last character stands at its glyphs'
            // right edge, and no glyph goes past the box.
            EXPECT_NEAR(inkAndCaret[i].first, inkAndCaret[i].second, 2) << "line " << i;
        }
        EXPECT_LE(widestInk, boxRight + 1);
        EXPECT_EQ(stored, paragraph) << "the stored characters keep their own case";
        std::vector<std::string> reopened = ReopenInFreshProgram(path);
        bool found = false;
        for (const std::string& line : reopened)
            found = found || line.find(paragraph) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(reopened);
    }
}

TEST(TextLayoutScenario, JapaneseTextBreaksByTheKinsokuRules)
{
    // Ten kana, a full stop, more kana, a corner-bracketed word and a close.
    const std::string text = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x81\x42\x82\xa9\x82\xab\x82\xad\x81\x75"
                             "\x82\xaf\x82\xb1\x81\x76\x82\xb3\x82\xb5\x82\xb7\x82\xb9\x82\xbb\x81\x42";
    std::vector<int32_t> starts;
    std::string typed;
    Script user;
    user.Do([] {
        SetAppGlobalByte(kAppGlobalJapanese, 1);
        SetNextTextAttributes([](TextAttributeSet& a) {
            a.font = NumberOfFont("IPAGothic");
            a.size = 18;
        });
    });
    user.Tool(kTextTool);
    // Five 18-point characters and a little to a line.
    user.Drag({100, 100}, {195, 130});
    Compose(user, text);
    user.Snapshot("text_kinsoku");
    user.Do([&] {
        starts = LineStartsOf(TEGlobalRecord());
        typed = TextOf(TEGlobalRecord());
    });
    user.ExpectStableRepaint("text_kinsoku");
    user.Quit({IDNO});
    ASSERT_EQ(user.Run(), 0);

    ASSERT_EQ(typed, text);
    ASSERT_GE(starts.size(), 4u);
    auto code = [&](int32_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(text[at]) << 8 | static_cast<uint8_t>(text[at + 1]));
    };
    for (size_t i = 1; i + 1 < starts.size(); ++i) {
        uint16_t first = code(starts[i]);
        uint16_t last = code(starts[i] - 2);
        EXPECT_NE(first, 0x8142) << "line " << i << " starts with a full stop";
        EXPECT_NE(first, 0x8176) << "line " << i << " starts with a closing bracket";
        EXPECT_NE(last, 0x8175) << "line " << i - 1 << " ends with an opening bracket";
        EXPECT_EQ(starts[i] % 2, 0) << "lines start on whole characters";
    }
}

TEST(TextLayoutScenario, VerticalJapaneseTextIsTypedClickedSelectedAndEditedDownItsColumn)
{
    TempDir folder;
    const std::string path = folder.file("vertical.mrs");
    // a i u e o ka ki ku ke ko
    const std::string kana = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1";
    const std::string sa = "\x82\xb3";
    int32_t clicked = -1, selStart = -1, selEnd = -1;
    std::string edited;
    int16_t overText = 0, overNothing = 0;
    RECT caretBox{};
    Script user;
    user.Do([] {
        SetAppGlobalByte(kAppGlobalJapanese, 1);
        SetNextTextAttributes([](TextAttributeSet& a) {
            a.font = NumberOfFont("IPAGothic");
            a.size = 24;
        });
    });
    user.Tool(kTextTool);
    user.Click({300, 80});
    // The text runs down from its top: the Type Specs tool turns it.
    user.Do([] {
        Handle record = TEGlobalRecord();
        TEHideSelection(record);
        TextEditRecord* r = TERecordPtr(record);
        r->layoutFlags |= kLayoutVertical;
        // Its column hangs from (300, 80), to the left of that point.
        r->destination = RECT{300, 80, 300, 81};
        r->destinationFraction = RECT{0, 0, 0, 0};
        TECalText(&record);
        InvalidateRect(GetActiveView(), nullptr, TRUE);
    });
    Compose(user, kana);
    user.Snapshot("text_vertical_typed");
    // A click on the lower half of the third character puts the caret
    // after it; the caret lies across the column.
    user.Click({290, 80 + 2 * 24 + 18});
    user.Do([&] {
        TextEditRecord* r = TERecordPtr(TEGlobalRecord());
        clicked = r->selStart;
        caretBox = r->caretRect;
    });
    user.Snapshot("text_vertical_caret");
    // A drag from the top of the second character to the lower half of the
    // fourth selects the second to the fourth.
    user.Drag({290, 80 + 24 + 2}, {290, 80 + 3 * 24 + 18});
    user.Do([&] {
        TextEditRecord* r = TERecordPtr(TEGlobalRecord());
        selStart = r->selStart;
        selEnd = r->selEnd;
    });
    user.Snapshot("text_vertical_selected");
    Compose(user, sa);
    user.Do([&] {
        edited = TextOf(TEGlobalRecord());
        Handle record = TEGlobalRecord();
        TELockedState locked(record);
        POINT on{static_cast<int16_t>(locked.state.windowRect.right - 5),
                 static_cast<int16_t>(locked.state.windowRect.top + 10)};
        POINT off{static_cast<int16_t>(locked.state.windowRect.left - 5),
                  static_cast<int16_t>(locked.state.windowRect.top + 10)};
        overText = TEIsPointOverText(on);
        overNothing = TEIsPointOverText(off);
    });
    user.Snapshot("text_vertical_edited");
    user.ExpectStableRepaint("text_vertical_edited");
    user.Tool(kSelectionTool);
    user.Click(kEmptyPaper);
    user.SaveAs(path);
    user.Quit();
    ASSERT_EQ(user.Run(), 0);

    EXPECT_EQ(clicked, 6);
    EXPECT_EQ(caretBox.bottom - caretBox.top, 1) << "the caret lies across the column";
    EXPECT_GT(caretBox.right - caretBox.left, 10);
    EXPECT_EQ(selStart, 2);
    EXPECT_EQ(selEnd, 8);
    EXPECT_EQ(edited, kana.substr(0, 2) + sa + kana.substr(8));
    EXPECT_NE(overText, 0);
    EXPECT_EQ(overNothing, 0);
    std::vector<std::string> reopened = ReopenInFreshProgram(path);
    bool found = false;
    for (const std::string& line : reopened)
        found = found || line.find(edited) != std::string::npos;
    EXPECT_TRUE(found) << ::testing::PrintToString(reopened);
}

// The document's font entry renamed to a font this machine lacks, still
// marked installed: the document as a machine that has that font saves it.
void RenameDocumentFont(const std::string& from, const std::string& to)
{
    int16_t count = 0;
    Handle entries = GetDocFontTableStorage(&count);
    ASSERT_NE(entries, 0);
    auto* bytes = static_cast<uint8_t*>(HLock(entries));
    for (int16_t i = 0; i < count; ++i) {
        uint8_t* name = bytes + 132 * i + 4;
        if (name[0] == from.size() && std::memcmp(name + 1, from.data(), from.size()) == 0) {
            name[0] = static_cast<uint8_t>(to.size());
            std::memcpy(name + 1, to.data(), to.size());
            return;
        }
    }
    ADD_FAILURE() << "no font " << from;
}

TEST(TextLayoutScenario, ADocumentWhoseFontIsMissingIsLaidOutWithTheSubstitute)
{
    TempDir folder;
    const std::string path = folder.file("font.mrs");
    int savedWidth = 0;
    Script user;
    user.Do([] { SetNextTextAttributes([](TextAttributeSet& a) { a.font = NumberOfFont("Courier New"); }); });
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("iiiiiiiiii mmmm");
    user.Tool(kSelectionTool);
    user.Click(kEmptyPaper);
    user.Do([&] {
        for (int16_t id : TopLevelObjects())
            if (GetObjectRecord(id)->kind == kKindText)
                savedWidth = GetObjectRecord(id)->bounds[2] - GetObjectRecord(id)->bounds[0];
        RenameDocumentFont("Courier New", "Lost Typewriter");
    });
    user.SaveAs(path);
    user.Quit();
    ASSERT_EQ(user.Run(), 0);
    ASSERT_GT(savedWidth, 0);

    // Opened again: the text's box has the width of its lines as the
    // substitute draws them, which laying it out once more does not change.
    int openedWidth = 0, relaidWidth = 0;
    std::string text;
    Script reader;
    reader.Menu(kOpen);
    reader.AnswerFileDialog(path);
    reader.Do([&] {
        for (int16_t id : TopLevelObjects()) {
            if (GetObjectRecord(id)->kind != kKindText)
                continue;
            openedWidth = GetObjectRecord(id)->bounds[2] - GetObjectRecord(id)->bounds[0];
            text = ObjectText(id);
            BeginTextEdit(id);
            Handle record = TEGlobalRecord();
            TECalText(&record);
            TextEditRecord* r = TERecordPtr(record);
            relaidWidth = r->destination.right - r->destination.left;
            EndTextEdit();
        }
    });
    reader.Snapshot("text_font_substituted");
    reader.Quit();
    ASSERT_EQ(reader.Run(), 0);
    EXPECT_EQ(text, "iiiiiiiiii mmmm");
    EXPECT_NE(openedWidth, savedWidth) << "the fixed-pitch widths are gone";
    EXPECT_EQ(openedWidth, relaidWidth);
}

int CALLBACK CountTextRecords(HDC, HANDLETABLE*, METARECORD* record, int, LPARAM data)
{
    if (record->rdFunction == META_TEXTOUT || record->rdFunction == META_EXTTEXTOUT)
        ++*reinterpret_cast<int*>(data);
    return 1;
}

TEST(TextLayoutScenario, ACopiedTextsMetafilePlaysBackWithTheText)
{
    int textRecords = 0, inked = 0;
    Script user;
    user.Do([] { SetNextTextAttributes([](TextAttributeSet& a) { a.size = 24; }); });
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Metafile");
    user.Tool(kSelectionTool);
    user.Click(kEmptyPaper);
    user.Menu(kSelectAll);
    user.Menu(kCopy);
    user.Do([&] {
        ASSERT_TRUE(OpenClipboard(GetActiveView()));
        HGLOBAL handle = GetClipboardData(CF_METAFILEPICT);
        ASSERT_NE(handle, 0);
        auto* picture = static_cast<METAFILEPICT*>(GlobalLock(handle));
        ASSERT_NE(picture, nullptr);
        // Played into a bitmap the size the picture asks for at 72 dots per
        // inch: the text's glyphs are in it.
        int width = static_cast<int>(picture->xExt * 72 / 2540) + 1;
        int height = static_cast<int>(picture->yExt * 72 / 2540) + 1;
        HDC dc = CreateCompatibleDC(0);
        EnumMetaFile(dc, picture->hMF, CountTextRecords, reinterpret_cast<LPARAM>(&textRecords));
        HBITMAP bitmap = CreateBitmap(width, height, 1, 24, nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all = {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetMapMode(dc, MM_ANISOTROPIC);
        SetViewportExt(dc, width, height);
        PlayMetaFile(dc, picture->hMF);
        SetMapMode(dc, MM_TEXT);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                inked += IsInk(GetPixel(dc, x, y)) ? 1 : 0;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        GlobalUnlock(handle);
        CloseClipboard();
    });
    // Neither the clipboard nor the drawing is kept.
    user.Quit({IDNO, IDNO});
    ASSERT_EQ(user.Run(), 0);
    EXPECT_GT(textRecords, 0);
    EXPECT_GT(inked, 40) << "the glyphs of \"Metafile\" at 24 points";
}

} // namespace
