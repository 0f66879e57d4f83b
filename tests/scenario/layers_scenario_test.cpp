// Layers as a user meets them: a drawing of three layers opened from a file,
// its layers in the Layers menu, the Ctrl+Shift+digit keys, the layer box and
// the Layers palette; objects sent and copied to other layers with undo;
// layers hidden and shown; and the layers kept by Save and by the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shell/dialogs/popup_box.h"
#include "shell/document/document_window.h"
#include "shell/floating/float_window.h"
#include "shell/frame/frame_window.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/layer_commands.h"
#include "shell/palettes/layers_palette.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_layers.h"
#include "text/text_edit.h"
#include "win/user.h"
#include "win/profile.h"
#include "win/system.h"
#include "win/testing/dialog.h"

using namespace scenario;

namespace {

// Plays scripted users against drawings of several layers and checks layer contents, visibility,
// menus, palettes, printing and files. Most tests build their layers with MakeThreeLayers inside a
// first step, then steer by menu, key or mouse and inspect the program in Do steps between the
// inputs. Nothing happens until Run plays the queue, so values captured by one step may be read
// only by later steps or after Run. Layer indexes count from the bottom, whereas menu items and
// palette cells count from the top. Saved drawings are checked by starting the program again on
// the file.
constexpr UINT kLock = 3341;
constexpr UINT kHideOthers = 5633;
constexpr UINT kShowOthers = 5634;
constexpr UINT kNextLayer = 5636;
// With three layers, 5639 is index 2 (Top), 5640 is index 1 and 5641 is index 0 (Bottom). The Send
// To and Copy To items count down in the same way.
constexpr UINT kFirstLayerItem = 5639;   // the top layer
constexpr UINT kFirstSendTo = 3841;      // Send To the top layer
constexpr UINT kFirstCopyTo = 4097;      // Copy To the top layer
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarOpenDocuments = 28;

int16_t DocumentCount()
{
    return GetAppGlobalShort(kVarOpenDocuments);
}
constexpr UINT kPrintLayers = 513;

// The name is stored as a length byte followed by the characters, with no terminator. It may have
// at most 19 characters, since the length byte takes one of the field's 20.
void NameLayer(int16_t layer, const std::string& name)
{
    LayerRecord* record = GetLayerRecord(layer);
    ASSERT_NE(record, nullptr);
    record->layerName[0] = static_cast<uint8_t>(name.size());
    std::memcpy(record->layerName + 1, name.data(), name.size());
    // The current layer also has a working copy of its record, so its name must be changed in both
    // places to keep them in step.
    if (layer == CurrentLayer())
        std::memcpy(CurrentLayerCopy()->layerName, record->layerName, sizeof record->layerName);
}

// Layers "Middle" and "Top" over the drawing's first one, named "Bottom",
// as the layer tool makes them; the tool then has the menus rebuilt.
void MakeThreeLayers(const std::string& topName = "Top")
{
    // The new layers go on top, but the first layer stays current: tests that draw straight after
    // this find their objects in Ids(0).
    AddTestLayer(true, [] {});
    AddTestLayer(true, [] {});
    NameLayer(0, "Bottom");
    NameLayer(1, "Middle");
    NameLayer(2, topName);
    // The names were written straight into the records, so the menus and the layer box have to be
    // refreshed before they show them.
    RebuildLayerMenus();
    UpdateLayerBox();
}

std::vector<int16_t> Ids(int16_t layer)
{
    return TestLayerIds(layer);
}

// An index without a record counts as not shown.
bool Shown(int16_t layer)
{
    const LayerRecord* record = GetLayerRecord(layer);
    return record != nullptr && record->active != 0;
}

HWND LayerBox()
{
    HWND document = GetActiveDocWindow();
    return document != 0 ? GetDlgItem(document, kLayerBoxId) : 0;
}

// Points of the layer box on the screen: its arrows and its name.
POINT BoxPoint(int where)
{
    // A negative argument means the left arrow, a positive one the right arrow and zero the name
    // between them. A box from x = 200 to 300 gives 206, 294 and 250. GetWindowRect already
    // answers in screen coordinates, so no conversion follows.
    HWND box = LayerBox();
    EXPECT_NE(box, 0) << "the document window has no layer box";
    RECT rect{};
    GetWindowRect(box, &rect);
    int16_t y = static_cast<int16_t>((rect.top + rect.bottom) / 2);
    if (where < 0)
        return POINT{static_cast<int16_t>(rect.left + 6), y};
    if (where > 0)
        return POINT{static_cast<int16_t>(rect.right - 6), y};
    return POINT{static_cast<int16_t>((rect.left + rect.right) / 2), y};
}

// The centre of a cell of a palette content window, on the screen.
POINT CellPoint(HWND content, int cell)
{
    RECT rect{};
    // The palette fills in the rectangle and answers nonzero only for a cell it shows. Cells count
    // from 1 with the top layer first, so with three layers cell 3 is the bottom one.
    EXPECT_NE(SendMessage(content, kPaletteCellRect, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&rect)), 0)
        << "cell " << cell << " is not shown";
    POINT p{static_cast<int16_t>((rect.left + rect.right) / 2), static_cast<int16_t>((rect.top + rect.bottom) / 2)};
    // The cell's rectangle is in the content window's own coordinates, while the mouse steps need
    // screen points.
    ClientToScreen(content, &p);
    return p;
}

// Gives 0 when no pop-up is being tracked, which is also how a test tells that the pop-up has
// closed.
HWND PopupContent()
{
    HWND popup = PopupBoxGetTracking(LayerBox());
    return popup != 0 ? FloatContentWindow(popup) : 0;
}

// The hand goes back to the drawing, so the readout that follows the
// pointer is up to date, and a full repaint changes nothing.
void ExpectSettledRepaint(Script& user, const std::string& name)
{
    Hover(user, {500, 400});
    user.ExpectStableRepaint(name);
}

// The layers as the user sees them: name, shown or hidden, which is current,
// and the objects each lists.
std::vector<std::string> DescribeLayers()
{
    std::vector<std::string> lines;
    for (int16_t index = 0; index < LayerCount(); ++index) {
        const LayerRecord* layer = GetLayerRecord(index);
        if (layer == nullptr)
            continue;
        // A length byte too large for the field is read as an empty name, so a damaged record
        // cannot make this read past the end of it.
        size_t length = layer->layerName[0] < sizeof layer->layerName ? layer->layerName[0] : 0;
        std::string line = std::string(reinterpret_cast<const char*>(layer->layerName + 1), length);
        line += layer->active ? " shown" : " hidden";
        if (index == CurrentLayer())
            line += " current";
        // A finished line reads, for example, "Bottom shown current objects 1".
        line += " objects " + std::to_string(Ids(index).size());
        lines.push_back(line);
    }
    return lines;
}

// The layers of a saved drawing as a new start of the program finds them.
std::vector<std::string> ReopenedLayers(const std::string& path)
{
    std::vector<std::string> layers;
    // A second script starts the program with the file on its command line. The layers have to be
    // described before Quit, while the drawing is still open.
    Script user;
    user.Do([&] { layers = DescribeLayers(); });
    user.Quit();
    EXPECT_EQ(user.Run(Dos(path)), 0);
    return layers;
}

// Draws a rectangle with the rectangle tool.
void DrawRect(Script& user, DocPoint from, DocPoint to)
{
    user.Tool(kRectangleTool);
    user.Drag(from, to);
    // Going back to the selection tool makes later clicks select objects instead of drawing more.
    user.Tool(kSelectionTool);
}

// A drawing of three layers, one rectangle on each, saved at `path`; the
// top layer is current when it is saved.
void SaveThreeLayerDrawing(const std::string& path, const std::string& topName = "Top",
                           std::function<void()> beforeSave = [] {})
{
    Script user;
    // The bottom layer is still current after this, so the first rectangle needs no menu command
    // to land there.
    user.Do([topName] { MakeThreeLayers(topName); });
    DrawRect(user, {100, 100}, {150, 150});
    user.Menu(kFirstLayerItem + 1); // Middle
    DrawRect(user, {200, 100}, {250, 150});
    user.Menu(kFirstLayerItem); // Top
    DrawRect(user, {300, 100}, {350, 150});
    // Runs as the last step before saving, so a change it makes to a record reaches the file
    // without disturbing the drawing steps. By default it does nothing.
    user.Do(beforeSave);
    user.SaveAs(path);
    user.Quit();
    ASSERT_EQ(user.Run(), 0);
}

TEST(LayersScenario, AThreeLayerDrawingOpenedFromAFileListsAndSwitchesItsLayers)
{
    TempDir folder;
    const std::string path = folder.file("layers.mrs");
    SaveThreeLayerDrawing(path);

    Script user;
    user.Do([] {
        // The path given to Run at the end opens the drawing before the steps are played, so this
        // step already sees the loaded layers.
        EXPECT_EQ(LayerCount(), 3);
        EXPECT_EQ(CurrentLayer(), 2) << "the layer current when saved is current again";
        // The digit is the layer's index plus one: Top is index 2 and gets the 3 key, although its
        // item comes first.
        EXPECT_EQ(ViewMenuItem(kFirstLayerItem).text, "Top\tCtrl Shift+3");
        EXPECT_EQ(ViewMenuItem(kFirstLayerItem + 1).text, "Middle\tCtrl Shift+2");
        EXPECT_EQ(ViewMenuItem(kFirstLayerItem + 2).text, "Bottom\tCtrl Shift+1");
        EXPECT_EQ(ViewMenuItem(kFirstSendTo).text, "Top");
        EXPECT_EQ(ViewMenuItem(kFirstSendTo + 2).text, "Bottom");
        EXPECT_EQ(ViewMenuItem(kFirstCopyTo + 1).text, "Middle");
        for (int16_t layer = 0; layer < 3; ++layer)
            EXPECT_EQ(Ids(layer).size(), 1u) << "layer " << layer;
    });
    // A text being typed is ended by the switch, and stays on its layer.
    user.Tool(kTextTool);
    user.Click({100, 300});
    user.Type("Hi");
    // The keys count from the bottom layer, the items from the top one.
    user.Key('1', kCtrl | kShift);
    user.Do([] {
        EXPECT_EQ(CurrentLayer(), 0);
        // No object is being edited when this is -1.
        EXPECT_EQ(TEEditedObject(), -1) << "the switch ended the typing";
        // Top held one rectangle from the file. The typed text is listed after it, so it is the
        // second entry.
        std::vector<int16_t> top = Ids(2);
        ASSERT_EQ(top.size(), 2u);
        EXPECT_EQ(ObjectText(top[1]), "Hi");
    });
    user.Tool(kSelectionTool);
    // There are only three layers, so the 5 key has no target and the bottom layer must stay
    // current.
    user.Key('5', kCtrl | kShift);
    user.Do([] { EXPECT_EQ(CurrentLayer(), 0) << "a key beyond the layers does nothing"; });
    user.Key('2', kCtrl | kShift);
    user.Do([] { EXPECT_EQ(CurrentLayer(), 1); });
    user.Menu(kFirstLayerItem + 2);
    user.Do([] { EXPECT_EQ(CurrentLayer(), 0); });
    user.Snapshot("layers_box_bottom");
    // The box's arrows step and wrap.
    ClickScreenWith(user, [] { return BoxPoint(1); }, kNone);
    user.Do([] { EXPECT_EQ(CurrentLayer(), 1); });
    ClickScreenWith(user, [] { return BoxPoint(-1); }, kNone);
    // The two clicks go from layer 1 to 0 and then, past the bottom, to 2.
    ClickScreenWith(user, [] { return BoxPoint(-1); }, kNone);
    user.Do([] { EXPECT_EQ(CurrentLayer(), 2) << "the left arrow wraps from the bottom to the top"; });
    user.Menu(kNextLayer);
    user.Do([] { EXPECT_EQ(CurrentLayer(), 0) << "Next Layer from the top goes to the bottom"; });
    user.Do([] {
        EXPECT_EQ(ViewMenuItem(kFirstLayerItem).text, "Top\tCtrl Shift+3");
    });
    ExpectSettledRepaint(user, "layers_switched");
    // The typed text has changed the drawing, so the question about saving is answered with No.
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(Dos(path)), 0);
}

TEST(LayersScenario, HoldingAnArrowStepsEvery400msAndSwitchesOnRelease)
{
    Script user;
    user.Do([] {
        MakeThreeLayers();
        // A fourth layer leaves room for three steps up from layer 0 without wrapping round, so
        // the final index shows the number of steps.
        AddTestLayer(true, [] {});
        NameLayer(3, "Fourth");
        RebuildLayerMenus();
        UpdateLayerBox();
    });
    // The box waits half the double-click time (250 ms) for a second click;
    // then the arrow steps at once, 400 and 800 ms later: three layers on,
    // switched to on release.
    HoldScreen(user, [] { return BoxPoint(1); }, 1150);
    // The steps fall at 250, 650 and 1050 ms, taking the box from layer 0 to 3. A fourth would
    // come at 1450 ms, so releasing at 1150 leaves a margin on both sides.
    user.Do([] { EXPECT_EQ(CurrentLayer(), 3); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
}

TEST(LayersScenario, SendAndCopyToLayerWithUndoAndRedo)
{
    TempDir folder;
    const std::string path = folder.file("sent.mrs");
    std::vector<int16_t> drawn;
    std::vector<std::string> before;
    std::vector<std::string> layers;

    Script user;
    user.Do([] { MakeThreeLayers(); });
    DrawRect(user, {100, 100}, {150, 150});
    DrawRect(user, {200, 100}, {250, 150});
    DrawRect(user, {300, 100}, {350, 150});
    user.Do([&] { drawn = Ids(0); });
    // The point lies on the top edge of the second rectangle, so only that one is selected and
    // then locked.
    user.Click({220, 100});
    user.Menu(kLock);
    user.Menu(kSelectAll);
    // The answer must be queued before the command that raises the box, because the box waits for
    // it while the command is still running.
    user.AnswerNextBox(IDOK); // "The selection is locked."
    user.Menu(kFirstSendTo); // Top
    user.Do([&] {
        // Checked first because the lines below index into the list, which an earlier step filled.
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(Ids(0), std::vector<int16_t>{drawn[1]}) << "the locked rectangle stays";
        EXPECT_EQ(Ids(2), (std::vector<int16_t>{drawn[0], drawn[2]})) << "in their order, at the top";
        EXPECT_EQ(CountSelected(), 0);
    });
    ExpectSettledRepaint(user, "layers_sent");
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(Ids(0), drawn) << "undo puts them back where they were";
        EXPECT_TRUE(Ids(2).empty());
    });
    // Undo a second time reverses the first Undo. The same two objects must move again, with the
    // locked one left behind.
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(Ids(0), std::vector<int16_t>{drawn[1]}) << "redo sends them again";
        EXPECT_EQ(Ids(2), (std::vector<int16_t>{drawn[0], drawn[2]}));
    });
    ExpectSettledRepaint(user, "layers_redone");
    // Copy To Layer copies the locked one too and leaves no undo.
    user.Menu(kSelectAll);
    // Only the locked rectangle is left on the bottom layer, so Select All picks just that one and
    // a single copy is expected.
    user.Menu(kFirstCopyTo + 1); // Middle
    user.Do([&] {
        EXPECT_EQ(Ids(0), std::vector<int16_t>{drawn[1]});
        ASSERT_EQ(Ids(1).size(), 1u);
        const ObjectRecord* copy = GetObjectRecord(Ids(1)[0]);
        const ObjectRecord* original = GetObjectRecord(drawn[1]);
        // The copy keeps the exact position of its original; it is not shifted aside.
        EXPECT_EQ(std::memcmp(copy->bounds, original->bounds, sizeof copy->bounds), 0);
        EXPECT_FALSE(ViewMenuItem(kUndo).enabled);
        // Offset 2 is the bottom layer, which is both the current one and the one the selection
        // lies on.
        EXPECT_FALSE(ViewMenuItem(kFirstSendTo + 2).enabled) << "the current layer is no target";
    });
    ExpectSettledRepaint(user, "layers_copied");
    user.SaveAs(path);
    user.Do([&] {
        before = DescribeDocument();
        layers = DescribeLayers();
    });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(ReopenInFreshProgram(path), before);
    EXPECT_EQ(ReopenedLayers(path), layers);
    // Comparing the two runs shows only that they agree; the written-out list also fixes what they
    // must agree on. Top has the two sent rectangles and Middle the copy.
    EXPECT_EQ(layers, (std::vector<std::string>{"Bottom shown current objects 1", "Middle shown objects 1",
                                                "Top shown objects 2"}));
}

TEST(LayersScenario, ASelectionKeptAcrossASwitchIsSentFromItsOwnLayer)
{
    std::vector<int16_t> drawn;
    Script user;
    user.Do([] { MakeThreeLayers(); });
    DrawRect(user, {100, 100}, {150, 150});
    user.Do([&] { drawn = Ids(0); });
    // The click is on the left edge of the rectangle, which selects it on the bottom layer before
    // the switch.
    user.Click({100, 125});
    user.Key('2', kCtrl | kShift);
    user.Do([] {
        EXPECT_EQ(CurrentLayer(), 1);
        EXPECT_EQ(CountSelected(), 1) << "the selection stays across the switch";
        // The selection lies on layer 0 while layer 1 is current, so sending to the current layer
        // is a real move here and its item must be enabled.
        EXPECT_TRUE(ViewMenuItem(kFirstSendTo + 1).enabled) << "the current layer is a target now";
    });
    user.Menu(kFirstSendTo); // Top
    user.Do([&] {
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_TRUE(Ids(0).empty());
        EXPECT_EQ(Ids(2), drawn);
        EXPECT_FALSE(ViewMenuItem(kUndo).enabled) << "a send across layers cannot be undone";
    });
    ExpectSettledRepaint(user, "layers_sent_across");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

int InkIn(DocPoint a, DocPoint b)
{
    // Counts the pixels that are not pure white, so selection handles and other marks in the area
    // count as ink too.
    RECT screen = ScreenRectOf(a, b);
    return CountScreenPixels(screen, [](COLORREF c) { return c != RGB(255, 255, 255); });
}

TEST(LayersScenario, HiddenLayersAreNeitherDrawnNorHitAndComeBack)
{
    TempDir folder;
    const std::string path = folder.file("hidden.mrs");
    std::vector<std::string> before;
    std::vector<std::string> layers;
    int16_t counter = 0;

    Script user;
    user.Do([] { MakeThreeLayers(); });
    user.Menu(kFirstLayerItem + 2);
    DrawRect(user, {100, 100}, {150, 150});
    user.Menu(kFirstLayerItem + 1);
    DrawRect(user, {200, 100}, {250, 150});
    user.Menu(kFirstLayerItem);
    DrawRect(user, {300, 100}, {350, 150});
    user.Do([&] {
        // Taken after the drawing steps, so a higher value later can come only from hiding the
        // layers.
        counter = GetAppGlobalShort(kVarChangeCounter);
        // Shows that the rectangle does leave ink here; without this, the later count of zero
        // would prove nothing.
        EXPECT_GT(InkIn({100, 100}, {151, 151}), 0);
    });
    user.Menu(kHideOthers);
    user.Do([&] {
        EXPECT_FALSE(Shown(0));
        EXPECT_FALSE(Shown(1));
        EXPECT_TRUE(Shown(2));
        EXPECT_GT(GetAppGlobalShort(kVarChangeCounter), counter);
        EXPECT_FALSE(ViewMenuItem(kHideOthers).enabled);
    });
    ExpectSettledRepaint(user, "layers_others_hidden");
    user.Do([] {
        // The area reaches at least two units beyond the rectangle on each side, so leftovers
        // around its outline would be noticed as well.
        EXPECT_EQ(InkIn({98, 98}, {153, 153}), 0) << "a hidden layer's rectangle is not drawn";
        EXPECT_GT(InkIn({298, 98}, {353, 153}), 0);
    });
    // This is the left edge of the bottom rectangle, the same kind of point that selects a
    // rectangle on a shown layer.
    user.Click({100, 125});
    user.Do([] { EXPECT_EQ(CountSelected(), 0) << "a hidden layer's rectangle is not hit"; });
    user.Menu(kShowOthers);
    user.Do([] {
        EXPECT_TRUE(Shown(0));
        EXPECT_TRUE(Shown(1));
    });
    ExpectSettledRepaint(user, "layers_others_shown");
    // In the layer box's pop-up palette: Shift-click hides the bottom layer
    // and leaves the current one; a click on the current layer does nothing.
    ClickScreenWith(user, [] { return BoxPoint(0); }, kNone);
    user.Do([] {
        HWND content = PopupContent();
        ASSERT_NE(content, 0) << "no Layers palette popped up from the layer box";
        PaletteLayout layout{};
        // The content window describes itself in the layout: count is the number of cells and
        // value is the cell of the current layer, so layer 2 gives 1.
        SendMessage(content, kPaletteDescribe, 0, reinterpret_cast<LPARAM>(&layout));
        EXPECT_EQ(layout.count, 3);
        EXPECT_EQ(layout.value, 1) << "the top layer's cell comes first";
    });
    user.Snapshot("layers_popup_palette");
    // The cell is looked up when the click is played, since the pop-up does not exist while the
    // script is being written. Cell 3 is the bottom layer.
    ClickScreenWith(user, [] { return CellPoint(PopupContent(), 3); }, kShift);
    user.Do([] {
        EXPECT_FALSE(Shown(0));
        EXPECT_EQ(CurrentLayer(), 2);
    });
    ExpectSettledRepaint(user, "layers_bottom_toggled");
    user.Do([] { EXPECT_EQ(InkIn({98, 98}, {153, 153}), 0); });
    // Ctrl with the box's arrow hides the current layer as it steps.
    ClickScreenWith(user, [] { return BoxPoint(-1); }, kCtrl);
    user.Do([] {
        // The left arrow went from Top (2) to Middle (1), and Ctrl hid the layer that was left,
        // not the one arrived at.
        EXPECT_EQ(CurrentLayer(), 1);
        EXPECT_FALSE(Shown(2));
    });
    ExpectSettledRepaint(user, "layers_ctrl_hid_current");
    // The hidden layers' names are in italics in the palette.
    ClickScreenWith(user, [] { return BoxPoint(0); }, kNone);
    user.Do([] { ASSERT_NE(PopupContent(), 0); });
    user.Snapshot("layers_popup_hidden_italic");
    user.Key(VK_ESCAPE);
    user.Do([] {
        // Escape closes the pop-up without choosing a cell, so the current layer stays as it was.
        EXPECT_EQ(PopupContent(), 0);
        EXPECT_EQ(CurrentLayer(), 1);
    });
    user.SaveAs(path);
    user.Do([&] {
        before = DescribeDocument();
        layers = DescribeLayers();
    });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(ReopenInFreshProgram(path), before);
    EXPECT_EQ(ReopenedLayers(path), layers);
    // Shift-click hid Bottom and Ctrl with the arrow hid Top, so Middle alone is shown. Both the
    // hidden state and the objects of hidden layers must survive saving.
    EXPECT_EQ(layers, (std::vector<std::string>{"Bottom hidden objects 1", "Middle shown current objects 1",
                                                "Top hidden objects 1"}));
}

TEST(LayersScenario, TheLayersPaletteTornOffFloatsAndAnswersForTheLayers)
{
    Script user;
    user.Do([] { MakeThreeLayers(); });
    // Dragged out of the box's pop-up, the palette floats.
    DragScreen(
        user, [] { return BoxPoint(0); },
        [] {
            POINT p = BoxPoint(0);
            // The release point is well outside the pop-up, 300 pixels to the right of the box and
            // 300 above it.
            return POINT{static_cast<int16_t>(p.x + 300), static_cast<int16_t>(p.y - 300)};
        });
    user.Do([] {
        HWND floating = FindFloatWindowById(268);
        ASSERT_NE(floating, 0) << "the Layers palette did not float";
        HWND content = FloatContentWindow(floating);
        ASSERT_NE(content, 0);
        HWND box = LayerBox();
        int16_t layer = 0;
        // The layer box answers for the palette: it reads the current layer and translates between
        // layer indexes and cells.
        EXPECT_NE(SendMessage(box, kPaletteReadVariable, 0, reinterpret_cast<LPARAM>(&layer)), 0);
        EXPECT_EQ(layer, CurrentLayer());
        int16_t in = 0;
        // The index is passed in through the pointer and the cell comes back as the result. Layer
        // 0 of three is cell 3.
        EXPECT_EQ(SendMessage(box, kPaletteVariableToCell, 0, reinterpret_cast<LPARAM>(&in)), 3);
        int16_t out = -1;
        EXPECT_NE(SendMessage(box, kPaletteCellToVariable, 1, reinterpret_cast<LPARAM>(&out)), 0);
        EXPECT_EQ(out, 2) << "cell 1 is the top layer";
        // Cells start at 1, so cell 0 stands for no layer and the translation answers 0.
        EXPECT_EQ(SendMessage(box, kPaletteCellToVariable, 0, reinterpret_cast<LPARAM>(&out)), 0);
    });
    // Cell 2 of three is the middle layer, index 1. The floating window is looked up again for
    // each click.
    ClickScreen(user, [] { return CellPoint(FloatContentWindow(FindFloatWindowById(268)), 2); });
    user.Do([] { EXPECT_EQ(CurrentLayer(), 1); });
    ClickScreen(user, [] { return CellPoint(FloatContentWindow(FindFloatWindowById(268)), 2); });
    user.Do([] { EXPECT_EQ(CurrentLayer(), 1) << "the current layer's cell changes nothing"; });
    user.Snapshot("layers_floating_palette");
    ExpectSettledRepaint(user, "layers_floating_palette");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
}

TEST(LayersScenario, SaveLayerAsWritesTheChosenLayersWithTheirObjects)
{
    TempDir folder;
    const std::string path = folder.file("chosen.mrs");
    Script user;
    user.Do([] { MakeThreeLayers(); });
    user.Menu(kFirstLayerItem + 2);
    DrawRect(user, {100, 100}, {150, 150});
    user.Menu(kFirstLayerItem + 1);
    DrawRect(user, {200, 100}, {250, 150});
    DrawRect(user, {200, 200}, {250, 250});
    user.Menu(kFirstLayerItem);
    DrawRect(user, {300, 100}, {350, 150});
    user.Menu(kSaveLayerAs);
    user.Do([] {
        // This step is played while the dialog is up, so the active window is the dialog and not
        // the frame.
        HWND dialog = GetActiveWindow();
        HWND list = GetDlgItem(dialog, 100);
        ASSERT_NE(list, 0) << "no layer dialog is up";
        ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
        for (int item = 0; item < 3; ++item) {
            char text[32] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
            // The items are chosen by name, so the selection does not depend on the order in which
            // the list shows the layers.
            if (std::string(text) != "Middle")
                SendMessage(list, LB_SETSEL, TRUE, item);
        }
        // LB_SETSEL does not notify the dialog the way a user's click would, so the change is
        // announced by hand. The dialog can then enable OK, which is checked before it is pressed.
        SendMessage(dialog, WM_COMMAND, 100, MAKELPARAM(list, LBN_SELCHANGE));
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        // Posted instead of sent, so this step can finish before OK closes the dialog and the file
        // dialog opens for the next step to answer.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    user.AnswerFileDialog(path);
    user.Do([] {
        EXPECT_EQ(LayerCount(), 3) << "the drawing keeps its layers";
        EXPECT_EQ(Ids(1).size(), 2u);
    });
    ExpectSettledRepaint(user, "layers_saved_as_layers");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    std::vector<std::string> saved = ReopenedLayers(path);
    for (std::string& line : saved) {
        // Which saved layer becomes current is not part of this test, so the mark is cut out; "
        // current" is eight characters long.
        if (size_t at = line.find(" current"); at != std::string::npos)
            line.erase(at, 8);
    }
    EXPECT_EQ(saved, (std::vector<std::string>{"Bottom shown objects 1", "Top shown objects 1"}));
}

void UseRasterPrinter()
{
    // A null key removes the whole section, which leaves the printer written next as the only one
    // listed. The last call makes it the default.
    WriteProfileString("devices", nullptr, nullptr);
    WriteProfileString("devices", "Office Raster", "RASTER,LPT1:");
    WriteProfileString("windows", "device", "Office Raster,RASTER,LPT1:");
}

std::string PrintedPage()
{
    char folder[260] = {};
    GetWindowsDirectory(folder, sizeof folder);
    return std::string(folder) + "/lpt1-1.png";
}

// The page printed last, taken away so the next print makes a new one.
std::vector<uint8_t> TakePrintedPage()
{
    // A missing file reads as empty. The page is removed after reading, so a later print that
    // produces nothing cannot be mistaken for an older page.
    std::vector<uint8_t> page = ReadFileBytes(PrintedPage());
    std::remove(PrintedPage().c_str());
    return page;
}

TEST(LayersScenario, PrintLayersPrintsTheChosenLayersOnly)
{
    std::vector<uint8_t> everything, shownOnly, chosen;
    Script user;
    user.Do([] {
        UseRasterPrinter();
        // Clears away a page left by an earlier run before anything is printed.
        std::remove(PrintedPage().c_str());
        MakeThreeLayers();
    });
    user.Menu(kFirstLayerItem + 2);
    DrawRect(user, {100, 100}, {150, 150});
    user.Menu(kFirstLayerItem + 1);
    DrawRect(user, {200, 100}, {250, 150});
    user.Menu(kFirstLayerItem);
    DrawRect(user, {300, 100}, {350, 150});
    user.AnswerNextBox(IDOK);
    user.Menu(kPrint);
    user.Do([&] { everything = TakePrintedPage(); });
    // Middle hidden (Ctrl on the box's arrow from it), then printed as shown.
    user.Menu(kFirstLayerItem + 1);
    ClickScreenWith(user, [] { return BoxPoint(1); }, kCtrl);
    user.Do([] {
        // The right arrow stepped from Middle to Top, and Ctrl hid Middle on leaving it. Bottom
        // and Top stay shown, which makes this page the model for the chosen layers.
        EXPECT_FALSE(Shown(1));
        EXPECT_EQ(CurrentLayer(), 2);
    });
    user.AnswerNextBox(IDOK);
    user.Menu(kPrint);
    user.Do([&] { shownOnly = TakePrintedPage(); });
    // Now only the top layer is shown; Bottom and Top are chosen to print.
    user.Menu(kHideOthers);
    user.Menu(kPrintLayers);
    user.Do([] {
        HWND dialog = GetActiveWindow();
        char title[64] = {};
        GetWindowText(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Print Layers");
        ASSERT_EQ(SendDlgItemMessage(dialog, 6105, LB_GETCOUNT, 0, 0), 3);
        // Items 2 and 0 are the two ends of the list, so Bottom and Top are chosen whichever way
        // the list runs.
        SendDlgItemMessage(dialog, 6105, LB_SETSEL, TRUE, 2);
        SendDlgItemMessage(dialog, 6105, LB_SETSEL, TRUE, 0);
        // The press must be arranged before the command is posted, because the command opens the
        // dialog it is meant for.
        WinplatTestPressInNextDialog(IDOK);
        PostMessage(dialog, WM_COMMAND, 6104, 0);
    });
    user.Do([&] {
        chosen = TakePrintedPage();
        EXPECT_EQ(LayerCount(), 3);
        EXPECT_EQ(CurrentLayer(), 2);
        // Bottom was hidden and had to be printed all the same; afterwards its hidden state must
        // be back.
        EXPECT_FALSE(Shown(0)) << "the chosen hidden layer stays hidden";
        EXPECT_EQ(Ids(2).size(), 1u);
    });
    ExpectSettledRepaint(user, "layers_after_print_layers");
    // Cancel in the layer list prints nothing.
    user.Menu(kPrintLayers);
    user.Do([] { PostMessage(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); });
    // The last page was taken away after Print Layers, so an empty read here means that Cancel
    // printed nothing.
    user.Do([] { EXPECT_TRUE(ReadFileBytes(PrintedPage()).empty()); });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    // Both pages are checked first, because two empty ones would compare as equal below.
    ASSERT_FALSE(everything.empty()) << "File > Print printed no page";
    ASSERT_FALSE(chosen.empty()) << "Print Layers printed no page";
    EXPECT_TRUE(chosen == shownOnly) << "the bottom and top layers print as when they alone are shown";
    EXPECT_FALSE(chosen == everything) << "the middle layer was printed";
}

TEST(LayersScenario, ALongestNameIsKeptAndADamagedLayerRecordIsRefused)
{
    TempDir folder;
    const std::string good = folder.file("long.mrs");
    const std::string bad = folder.file("damaged.mrs");
    const std::string longest = "Nineteen characters";
    // Guards the literal itself: 19 characters plus the length byte fill the name field exactly,
    // and a shorter name would miss the limit.
    ASSERT_EQ(longest.size(), 19u);
    SaveThreeLayerDrawing(good, longest);

    // A record whose name claims 20 characters, one more than it holds.
    SaveThreeLayerDrawing(bad, "Top", [] { GetLayerRecord(1)->layerName[0] = 20; });
    std::vector<std::string> reopened = ReopenedLayers(good);
    ASSERT_EQ(reopened.size(), 3u);
    EXPECT_EQ(reopened[2], longest + " shown current objects 1");

    std::vector<std::string> kept;
    Script user;
    // The good drawing is open already, from the path given to Run. Its description is kept to
    // show that the refused file leaves it alone.
    user.Do([&] {
        EXPECT_EQ(ViewMenuItem(kFirstLayerItem).text, longest + "\tCtrl Shift+3");
        kept = DescribeDocument();
    });
    std::string alert;
    user.Menu(kOpen);
    user.AnswerFileDialog(bad);
    user.Do([&] {
        HWND box = GetActiveWindow();
        // When a message box is up it is the active window; finding the frame here means no box
        // appeared.
        ASSERT_NE(box, FrameWindow()) << "the damaged drawing was opened without a word";
        char caption[128] = {};
        GetWindowText(box, caption, sizeof caption);
        alert = caption;
        // Posted so that this step returns before the box closes and the opening command goes on
        // to its end.
        PostMessage(box, WM_COMMAND, IDOK, 0);
    });
    user.Do([&] {
        EXPECT_EQ(DocumentCount(), 1) << "no document was added";
        EXPECT_EQ(DescribeDocument(), kept) << "the open drawing is as it was";
    });
    ExpectSettledRepaint(user, "layers_damaged_refused");
    user.Quit();
    EXPECT_EQ(user.Run(Dos(good)), 0);
    EXPECT_FALSE(alert.empty());
}

} // namespace
