// Undo and redo of typing, of a text style change and of Make Composite, as
// a user does them: the text comes back with its styles and selection, the
// parts of a composite come back in its place, and what Undo left is what a
// saved file holds. A save of the step that runs out of memory leaves the
// document as it was. Clear, Cut, Copy and Paste act on the characters
// selected in the text being edited.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "document/document_state.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_layers.h"
#include "shell/document/named_views.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "text/text_edit.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "text/text_typing.h"
#include "win/testing/memory.h"
#include "win/toolhelp.h"
#include "win/user.h"
#include "win/user_input.h"

using namespace scenario;

namespace {

constexpr UINT kBold = 2306;
constexpr UINT kItalic = 2307;
constexpr UINT kSize24 = 2056;
constexpr UINT kCenter = 2563;
constexpr UINT kDoubleSpace = 2819;

// One style run of the edited text: where it starts, its face and size.
struct Run {
    uint32_t start;
    int face;
    int size;
    bool operator==(const Run& o) const { return start == o.start && face == o.face && size == o.size; }
};

// The text being edited as the edit record holds it.
struct EditedText {
    bool edited = false;
    std::string text;
    int32_t selStart = -1;
    int32_t selEnd = -1;
    std::vector<Run> runs;
    int justification = 0;
    Fixed lineSpacing = 0;
    RECT box{};
    bool operator==(const EditedText& o) const
    {
        return edited == o.edited && text == o.text && selStart == o.selStart && selEnd == o.selEnd && runs == o.runs
               && justification == o.justification && lineSpacing == o.lineSpacing && box.left == o.box.left
               && box.top == o.box.top && box.right == o.box.right && box.bottom == o.box.bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const EditedText& t)
{
    out << (t.edited ? "edited" : "not edited") << " \"" << t.text << "\" sel " << t.selStart << "-" << t.selEnd
        << " just " << t.justification << " spacing " << t.lineSpacing << " box " << t.box.left << "," << t.box.top
        << "," << t.box.right << "," << t.box.bottom << " runs";
    for (const Run& run : t.runs)
        out << " [" << run.start << " face " << run.face << " size " << run.size << "]";
    return out;
}

EditedText Edited()
{
    EditedText t;
    Handle record = TEGlobalRecord();
    if (TEEditedObject() == -1 || TERecordPtr(record) == nullptr)
        return t;
    // The last characters typed wait in the type-ahead buffer while their
    // key-up is queued; whatever reads the text next inserts them first.
    TEFlushTyping(&record);
    const TextEditRecord* r = TERecordPtr(record);
    t.edited = true;
    if (r->textLength > 0)
        t.text.assign(static_cast<const char*>(GlobalLock(r->text)), static_cast<size_t>(r->textLength));
    t.selStart = r->selStart;
    t.selEnd = r->selEnd;
    t.justification = r->justification;
    t.lineSpacing = r->lineSpacing;
    t.box = r->destination;
    const auto* styles = static_cast<const TextStyleRecord*>(GlobalLock(r->styleRecord));
    const auto* table = static_cast<const TextStyle*>(GlobalLock(r->styleTable));
    for (uint16_t i = 0; styles != nullptr && table != nullptr && i < styles->runCount; ++i) {
        const StyleRun& run = TEStyleRuns(styles)[i];
        t.runs.push_back(Run{run.start, table[run.styleIndex].face, table[run.styleIndex].size});
    }
    return t;
}

std::string UndoItem()
{
    MenuItemView undo = ViewMenuItem(kUndo);
    return undo.enabled ? undo.text : "(greyed) " + undo.text;
}

// Whether Cut, Copy and Clear can be chosen, as the Edit menu shows them.
std::vector<bool> CutCopyClear()
{
    return {ViewMenuItem(kCut).enabled, ViewMenuItem(kCopy).enabled, ViewMenuItem(kClear).enabled};
}

const std::vector<bool> kAllThree{true, true, true};
const std::vector<bool> kNoneOfThem{false, false, false};

// The characters on the clipboard as other programs read them.
std::string ClipboardText()
{
    std::string text;
    if (!OpenClipboard(0))
        return "(clipboard not opened)";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        const char* chars = static_cast<const char*>(GlobalLock(data));
        text.assign(chars, strnlen(chars, GlobalSize(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

int HeapBlocks()
{
    GLOBALINFO info{};
    info.dwSize = sizeof info;
    GlobalInfo(&info);
    return info.wcItems;
}

std::ostream& operator<<(std::ostream& out, const std::vector<int16_t>& ids)
{
    for (int16_t id : ids)
        out << id << " ";
    return out;
}

std::vector<int16_t> SelectedObjects()
{
    std::vector<int16_t> ids;
    for (int16_t i = 0, n = GetChildObject(kSelectionObject, -1); i < n; ++i)
        ids.push_back(GetChildObject(kSelectionObject, i));
    return ids;
}

// The document as a user and a file see it, and what is being edited.
struct Seen {
    std::vector<std::string> objects;
    std::vector<int16_t> ids;
    std::vector<int16_t> selected;
    EditedText text;
    bool operator==(const Seen& o) const
    {
        return objects == o.objects && ids == o.ids && selected == o.selected && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    out << "ids " << s.ids << "selected " << s.selected << s.text;
    for (const std::string& line : s.objects)
        out << "\n" << line;
    return out;
}

Seen Look()
{
    return Seen{DescribeDocument(), TopLevelObjects(), SelectedObjects(), Edited()};
}

// The pointer back on an empty part of the page, then a full repaint that
// must change nothing.
void ExpectSteadyScreen(Script& user, const std::string& name)
{
    Hover(user, {380, 300});
    Hover(user, {384, 304});
    user.ExpectStableRepaint(name);
}

// "Hello world" typed into a new text, "world" selected.
void TypeAndSelectWorld(Script& user)
{
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Hello world");
    for (int i = 0; i < 5; ++i)
        user.Key(VK_LEFT, kShift);
}

// What a fresh start finds in a file saved after the steps.
std::vector<std::string> SavedAfter(const std::function<void(Script&)>& steps, const std::string& path)
{
    Script user;
    steps(user);
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    return ReopenInFreshProgram(path);
}

TEST(TextUndoScenario, TypingIsUndoneAndRedoneAsOneStepAndTheFileKeepsTheUndoneText)
{
    TempDir folder;
    const std::string path = folder.file("typing.mrs");
    std::vector<std::string> typed;
    EditedText caret;
    EditedText more;

    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 200}, {200, 260});
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Hello");
    user.Do([] { EXPECT_EQ(UndoItem(), "&Undo Typing\tCtrl+Z"); });
    user.Tool(kSelectionTool);
    user.Do([&] { typed = DescribeDocument(); });
    // Editing the same text again later is a step of its own.
    user.Tool(kTextTool);
    // Keys that move the caret start the step too: the click places it.
    user.Click({116, 106});
    user.Do([&] { caret = Edited(); });
    user.Type(" big");
    user.Do([&] { more = Edited(); });
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(Edited(), caret) << "the text, its caret and styles as before the typing";
        EXPECT_EQ(UndoItem(), "&Undo Text Editing\tCtrl+Z");
        EXPECT_EQ(TopLevelObjects().size(), 2u) << "the rectangle drawn before stays";
    });
    ExpectSteadyScreen(user, "text_undo_typing_undone");
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(Edited(), more) << "the redo types the characters again";
        EXPECT_EQ(UndoItem(), "&Undo Text Editing\tCtrl+Z");
    });
    ExpectSteadyScreen(user, "text_undo_typing_redone");
    user.Menu(kUndo);
    user.Do([&] { EXPECT_EQ(Edited(), caret); });
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);

    ASSERT_FALSE(caret.text.empty());
    EXPECT_GT(caret.selStart, 0);
    EXPECT_LT(caret.selStart, 5);
    EXPECT_EQ(more.text, caret.text.substr(0, static_cast<size_t>(caret.selStart)) + " big"
                             + caret.text.substr(static_cast<size_t>(caret.selStart)));
    ASSERT_GT(typed.size(), 2u);
    EXPECT_EQ(ReopenInFreshProgram(path), typed);
}

// Each style change is one step: Undo gives back the runs and the selection
// it found, Undo again puts the change back.
TEST(TextUndoScenario, AStyleChangeIsUndoneAndRedoneWithTheSelection)
{
    struct Case {
        UINT command;
        const char* item;
    };
    const Case cases[] = {
        {kBold, "&Undo Style Change\tCtrl+Z"},
        {kItalic, "&Undo Style Change\tCtrl+Z"},
        {kSize24, "&Undo Style Change\tCtrl+Z"},
        {kCenter, "&Undo Justification Change\tCtrl+Z"},
        {kDoubleSpace, "&Undo Leading Change\tCtrl+Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Seen before;
        Seen changed;
        std::vector<COLORREF> pixels;
        Script user;
        TypeAndSelectWorld(user);
        user.Do([&] {
            before = Look();
            pixels = ScreenPixels(ScreenRectOf({90, 90}, {220, 150}));
        });
        user.Menu(c.command);
        user.Do([&] {
            changed = Look();
            EXPECT_EQ(UndoItem(), c.item);
        });
        user.Menu(kUndo);
        user.Do([&] {
            EXPECT_EQ(Edited(), before.text);
            EXPECT_EQ(DescribeDocument(), before.objects) << "the text object keeps the box of its text";
            EXPECT_EQ(ScreenPixels(ScreenRectOf({90, 90}, {220, 150})), pixels) << "the text is drawn as before the change";
        });
        ExpectSteadyScreen(user, "text_undo_style_undone");
        user.Menu(kUndo);
        user.Do([&] {
            EXPECT_EQ(Edited(), changed.text);
            EXPECT_EQ(DescribeDocument(), changed.objects);
        });
        user.Menu(kUndo);
        user.Do([&] { EXPECT_TRUE(Look() == before); });
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);
        EXPECT_EQ(before.text.text, "Hello world");
        EXPECT_EQ(before.text.selStart, 6);
        EXPECT_EQ(before.text.selEnd, 11);
        EXPECT_FALSE(changed.text == before.text) << "the command changed the text";
    }
}

// Only the last change goes: the typing and an earlier style change stay,
// and the file keeps what the undo left.
TEST(TextUndoScenario, AStyleChangeUndoneLeavesTheStepsBeforeItAndTheFileKeepsWhatUndoLeft)
{
    TempDir folder;
    const std::vector<std::string> plain = SavedAfter(TypeAndSelectWorld, folder.file("plain.mrs"));
    const auto bolded = [](Script& user) {
        TypeAndSelectWorld(user);
        user.Menu(kBold);
    };
    const std::vector<std::string> bold = SavedAfter(bolded, folder.file("bold.mrs"));
    const std::vector<std::string> undone = SavedAfter(
        [&](Script& user) {
            bolded(user);
            user.Menu(kItalic);
            user.Menu(kUndo);
            user.Do([] {
                EditedText t = Edited();
                EXPECT_EQ(t.text, "Hello world") << "the typing stays";
                ASSERT_EQ(t.runs.size(), 2u);
                EXPECT_EQ(t.runs[1].face, 1) << "bold stays, italic is gone";
            });
            user.Menu(kUndo);
            user.Menu(kUndo);
        },
        folder.file("undone.mrs"));
    ASSERT_GT(plain.size(), 1u);
    EXPECT_NE(bold, plain) << "the file tells bold from plain text";
    EXPECT_EQ(undone, bold);
}

// Clear deletes the selected characters as one typing step: Undo gives
// them back selected, the redo takes them away again. The three items can be
// chosen only while characters are selected.
TEST(TextUndoScenario, ClearOfSelectedCharactersIsUndoneAndRedone)
{
    EditedText selected;
    EditedText cleared;
    std::vector<bool> caretOnly;
    Script user;
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Hello world");
    user.Do([&] { caretOnly = CutCopyClear(); });
    for (int i = 0; i < 5; ++i)
        user.Key(VK_LEFT, kShift);
    user.Do([&] {
        selected = Edited();
        EXPECT_EQ(CutCopyClear(), kAllThree);
        EXPECT_EQ(ViewMenuItem(kSelectAll).text, "Select &All Text\tCtrl+A");
    });
    user.Menu(kClear);
    user.Do([&] {
        cleared = Edited();
        EXPECT_EQ(CutCopyClear(), kNoneOfThem);
        EXPECT_EQ(UndoItem(), "&Undo Typing\tCtrl+Z");
    });
    ExpectSteadyScreen(user, "text_undo_clear");
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(Edited(), selected) << "the characters back, selected";
        EXPECT_EQ(CutCopyClear(), kAllThree);
    });
    ExpectSteadyScreen(user, "text_undo_clear_undone");
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(Edited(), cleared) << "the redo clears them again";
        EXPECT_EQ(CutCopyClear(), kNoneOfThem);
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(caretOnly, kNoneOfThem);
    EXPECT_EQ(selected.text, "Hello world");
    EXPECT_EQ(selected.selStart, 6);
    EXPECT_EQ(selected.selEnd, 11);
    EXPECT_EQ(cleared.text, "Hello ");
    EXPECT_EQ(cleared.selStart, 6);
    EXPECT_EQ(cleared.selEnd, 6);
}

// Cut takes the selected characters with their style to the clipboard, Copy
// leaves them in the text, and Paste puts them in at the caret with the
// style they had.
TEST(TextUndoScenario, CutAndCopiedCharactersArePastedElsewhereWithTheirStyle)
{
    EditedText cut;
    EditedText copied;
    EditedText pasted;
    std::string clipboard;
    bool styleScrap = false;
    Script user;
    TypeAndSelectWorld(user);
    user.Menu(kBold);
    user.Menu(kCut);
    user.Do([&] {
        cut = Edited();
        clipboard = ClipboardText();
        styleScrap = IsClipboardFormatAvailable(RegisterClipboardFormat("CF_MARDEL_STYLE")) != 0;
        EXPECT_EQ(CutCopyClear(), kNoneOfThem);
        EXPECT_TRUE(ViewMenuItem(kPaste).enabled);
    });
    ExpectSteadyScreen(user, "text_cut");
    user.Key(VK_HOME);
    user.Menu(kPaste);
    user.Do([&] { pasted = Edited(); });
    ExpectSteadyScreen(user, "text_paste_cut");
    user.Key(VK_LEFT, kShift);
    user.Key(VK_LEFT, kShift);
    user.Menu(kCopy);
    user.Key(VK_END);
    user.Menu(kPaste);
    ExpectSteadyScreen(user, "text_paste_copied");
    user.Do([&] {
        copied = Edited();
        EXPECT_EQ(ClipboardText(), "ld");
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    EXPECT_EQ(cut.text, "Hello ");
    EXPECT_EQ(cut.selStart, 6);
    EXPECT_EQ(clipboard, "world");
    EXPECT_TRUE(styleScrap) << "the style scrap goes with the characters";
    EXPECT_EQ(pasted.text, "worldHello ");
    EXPECT_EQ(pasted.selStart, 5);
    EXPECT_EQ(pasted.selEnd, 5);
    ASSERT_EQ(pasted.runs.size(), 2u);
    EXPECT_EQ(pasted.runs[0].face, 1) << "the pasted characters stay bold";
    EXPECT_EQ(pasted.runs[1].start, 5u);
    EXPECT_EQ(pasted.runs[1].face, 0);
    EXPECT_EQ(copied.text, "worldHello ld") << "Copy left the text as it was";
    ASSERT_EQ(copied.runs.size(), 3u);
    EXPECT_EQ(copied.runs[2].start, 11u);
    EXPECT_EQ(copied.runs[2].face, 1);
}

TEST(TextUndoScenario, UndoOfTypingIntoATextThatWasDeletedMakesItAgain)
{
    TempDir folder;
    const std::string path = folder.file("again.mrs");
    std::vector<std::string> typed;
    Script user;
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Hello");
    user.Tool(kSelectionTool);
    user.Do([&] { typed = DescribeDocument(); });
    EditedText clicked;
    user.Tool(kTextTool);
    user.Click({102, 106});
    user.Do([&] { clicked = Edited(); });
    user.Key(VK_END);
    user.Key(VK_HOME, kShift);
    user.Key(VK_BACK);
    // Left empty, the text goes when its editing ends.
    user.Tool(kSelectionTool);
    user.Do([] { EXPECT_TRUE(TopLevelObjects().empty()) << "the emptied text is gone"; });
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(Edited(), clicked) << "the text made again, as it was when its keys began";
        EXPECT_EQ(TopLevelObjects().size(), 1u);
    });
    ExpectSteadyScreen(user, "text_undo_made_again");
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    ASSERT_GT(typed.size(), 1u);
    EXPECT_EQ(clicked.text, "Hello");
    EXPECT_EQ(ReopenInFreshProgram(path), typed);
}

TEST(TextUndoScenario, MakeCompositeIsUndoneAndRedoneAndTheFileKeepsTheParts)
{
    TempDir folder;
    const std::string path = folder.file("parts.mrs");
    std::vector<std::string> parts;
    std::vector<std::string> composite;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Tool(kOvalTool);
    user.Drag({150, 130}, {260, 220});
    user.Menu(kSelectAll);
    user.Do([&] { parts = DescribeDocument(); });
    user.Menu(kMakeComposite);
    user.Do([&] {
        composite = DescribeDocument();
        EXPECT_EQ(TopLevelObjects().size(), 1u) << "one composite";
        EXPECT_EQ(UndoItem(), "&Undo \tCtrl+Z");
    });
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(DescribeDocument(), parts);
        EXPECT_EQ(TopLevelObjects().size(), 2u);
    });
    ExpectSteadyScreen(user, "text_undo_composite_undone");
    user.Menu(kUndo);
    user.Do([&] { EXPECT_EQ(DescribeDocument(), composite); });
    ExpectSteadyScreen(user, "text_undo_composite_redone");
    user.Menu(kUndo);
    user.Do([&] { EXPECT_EQ(DescribeDocument(), parts); });
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    ASSERT_GT(parts.size(), 2u);
    EXPECT_NE(composite, parts);
    EXPECT_EQ(ReopenInFreshProgram(path), parts);
}

// A named view that hides the current layer makes another layer current,
// and the step stays: the Undo puts the parts back on the layer the
// composite was made on. The document with two layers and such a view is
// made the way another program would have left it.
TEST(TextUndoScenario, MakeCompositeIsUndoneOnItsOwnLayerAfterAViewMadeAnotherCurrent)
{
    TempDir folder;
    const std::string path = folder.file("layers.mrs");
    {
        Script maker;
        maker.Do([] {
            AddTestLayer(true, [] {});
            GetLayerRecord(1)->active = 0;
            const uint8_t name[] = "\x05Lower";
            ASSERT_EQ(AddNamedView(name), 1);
            GetLayerRecord(1)->active = 1;
            SaveLayerObjectList(CurrentLayer());
            SelectLayer(1);
        });
        maker.SaveAs(path);
        maker.Quit();
        ASSERT_EQ(maker.Run(), 0);
    }
    std::vector<std::string> parts;
    std::vector<std::string> composite;
    Script user;
    user.Do([] { ASSERT_EQ(CurrentLayer(), 1) << "the upper layer is current"; });
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Tool(kOvalTool);
    user.Drag({150, 130}, {260, 220});
    user.Menu(kSelectAll);
    user.Do([&] { parts = DescribeDocument(); });
    user.Menu(kMakeComposite);
    user.Do([&] {
        composite = DescribeDocument();
        EXPECT_EQ(TestLayerIds(1).size(), 1u);
    });
    user.Menu(5382);  // the view "Lower"
    user.Do([] { EXPECT_EQ(CurrentLayer(), 0); });
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(CurrentLayer(), 0) << "the view's layer stays current";
        EXPECT_EQ(DescribeDocument(), parts);
        EXPECT_EQ(TestLayerIds(1).size(), 2u) << "the parts are back on their layer";
        EXPECT_TRUE(TestLayerIds(0).empty());
    });
    // The parts are on a layer the view hides.
    ExpectSteadyScreen(user, "text_undo_composite_other_layer");
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(DescribeDocument(), composite);
        EXPECT_EQ(TestLayerIds(1).size(), 1u);
        EXPECT_TRUE(TestLayerIds(0).empty());
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(Dos(path)), 0);
    ASSERT_GT(parts.size(), 2u);
    EXPECT_NE(composite, parts);
}

// The objects a composite step holds are freed when a new step replaces
// it: after an Undo the composite with the objects it was made of, after a
// redo the copies that stood in their place.
TEST(TextUndoScenario, WhatACompositeStepHoldsGoesWithTheStep)
{
    for (int undos : {1, 2}) {
        SCOPED_TRACE(undos);
        std::vector<int16_t> held;
        std::vector<int16_t> kept;
        Script user;
        user.Tool(kRectangleTool);
        user.Drag({100, 100}, {200, 160});
        user.Tool(kOvalTool);
        user.Drag({150, 130}, {260, 220});
        user.Menu(kSelectAll);
        user.Do([&] { held = TopLevelObjects(); });
        user.Menu(kMakeComposite);
        if (undos == 2) {
            user.Menu(kUndo);
            user.Do([&] { held = TopLevelObjects(); });
        } else {
            user.Do([&] { held.push_back(TopLevelObjects().at(0)); });
        }
        user.Menu(kUndo);
        user.Do([&] { kept = TopLevelObjects(); });
        user.Tool(kRectangleTool);
        user.Drag({300, 300}, {340, 340});
        user.Do([&] {
            // The new rectangle and its step may take freed ids.
            const int16_t drawn = TopLevelObjects().back();
            const int16_t step = TheDocumentState().undoCopyObject;
            for (int16_t id : held) {
                if (id != drawn && id != step)
                    EXPECT_EQ(GetObjectRecord(id)->kind, kKindFree) << id << " was freed with the step";
            }
            for (int16_t id : kept)
                EXPECT_NE(GetObjectRecord(id)->kind, kKindFree) << id << " is in the drawing";
            EXPECT_EQ(TopLevelObjects().size(), kept.size() + 1);
        });
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);
        EXPECT_EQ(held.size(), undos == 1 ? 3u : 2u);
    }
}

// One try at saving the step with the nth allocation failing; whether a
// failure was met.
bool SaveFailing(int16_t kind, DWORD nth, int16_t* result)
{
    ClearUndo();
    WinplatFailAllocation(nth, 1);
    // Short of memory for a new object id, the object table alerts.
    WithAlertsAnswered([&] { *result = BeginUndo(kind); });
    const bool failed = WinplatGetMemoryCounters().injectedFailures > 0;
    WinplatResetMemoryTesting();
    return failed;
}

// Saves the step of `kind` with each allocation in turn failing, until one
// save meets no failure: a save that fails leaves the document as it was,
// keeps no step and holds no memory; one that gets past a failure (a block
// that could not shrink) undoes and redoes to the document it found. Answers
// the saves that were refused.
int WalkFailedSaves(int16_t kind)
{
    const Seen before = Look();
    int refused = 0;
    for (DWORD nth = 1; nth < 200; ++nth) {
        // A first try lets an alert load what it keeps for next time.
        int16_t result = 0;
        SaveFailing(kind, nth, &result);
        ClearUndo();
        const int blocks = HeapBlocks();
        const bool failed = SaveFailing(kind, nth, &result);
        if (result == 0 && TheDocumentState().undoKind == kind) {
            PerformUndo();
            EXPECT_EQ(DescribeDocument(), before.objects) << "undone, allocation " << nth;
            EXPECT_TRUE(Edited() == before.text) << "undone, allocation " << nth;
            PerformUndo();
            EXPECT_EQ(DescribeDocument(), before.objects) << "redone, allocation " << nth;
            EXPECT_EQ(TopLevelObjects(), before.ids) << "redone, allocation " << nth;
            EXPECT_TRUE(Edited() == before.text) << "redone, allocation " << nth;
            // An undone composite leaves nothing selected; the next try
            // starts from the same selection.
            if (SelectedObjects() != before.selected) {
                for (int16_t id : before.selected)
                    AddObjectToContainer(kSelectionObject, id);
                SetSelectionState(1);
            }
            if (!failed)
                break;
        } else {
            ++refused;
            EXPECT_TRUE(failed) << "refused with nothing failing: allocation " << nth;
            const Seen now = Look();
            EXPECT_TRUE(now == before) << "allocation " << nth << "\n" << now << "\nbefore\n" << before;
            EXPECT_EQ(TheDocumentState().undoKind, -1) << "no half-saved step: allocation " << nth;
        }
        ClearUndo();
        EXPECT_EQ(HeapBlocks(), blocks) << "allocation " << nth;
    }
    return refused;
}

TEST(TextUndoScenario, AFailedSaveOfATextStepLeavesTheTextAsItWas)
{
    int refusals = 0;
    Script user;
    TypeAndSelectWorld(user);
    user.Menu(kBold);
    user.Do([&] { refusals = WalkFailedSaves(kUndoTextStyle); });
    user.Menu(kItalic);
    user.Menu(kUndo);
    user.Do([] {
        EditedText t = Edited();
        ASSERT_EQ(t.runs.size(), 2u);
        EXPECT_EQ(t.runs[1].face, 1) << "the step saved after the failures undoes";
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_GE(refusals, 2);
}

TEST(TextUndoScenario, AFailedSaveOfACompositeStepLeavesTheDrawingAsItWas)
{
    int refusals = 0;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 200}, {200, 260});
    user.Tool(kOvalTool);
    user.Drag({150, 230}, {260, 320});
    user.Menu(kSelectAll);
    user.Do([&] { refusals = WalkFailedSaves(kUndoComposite); });
    user.Menu(kMakeComposite);
    user.Menu(kUndo);
    user.Do([] { EXPECT_EQ(TopLevelObjects().size(), 2u) << "the two parts"; });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_GE(refusals, 3);
}

} // namespace
