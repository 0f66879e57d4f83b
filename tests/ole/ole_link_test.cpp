// A container links to a document of the test server: pasted as a link,
// updated automatically and on request, broken when the document's file is
// renamed and reconnected to the file under its new name.
#include "tests/ole/ole_session_fixture.h"

#include <cstdio>
#include <cstring>

#include "win/global_memory.h"
#include "win/user_clipboard.h"

namespace {

using namespace oletest;
using OleLink = OleSession;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

HGLOBAL LinkData(const std::string& path)
{
    std::string text = std::string("TestShape") + '\0' + path + '\0' + "square" + '\0' + '\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size()));
    memcpy(GlobalLock(block), text.data(), text.size());
    GlobalUnlock(block);
    return block;
}

TEST_F(OleLink, PastedLinkFollowsItsSourceAutomaticallyAndOnRequest)
{
    std::string path = ShapeFile("SOURCE.TSH", kRed);
    StartServer({path});
    ASSERT_TRUE(AwaitLogged("ready " + std::to_string(servers_.back())));
    ASSERT_TRUE(Tell("copylink"));

    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_TRUE(OpenClipboard(0));
    OLESTATUS status =
        OleCreateLinkFromClip("StdFileEditing", &client, document_, "Link #1", &object, olerender_draw, 0);
    CloseClipboard();
    ASSERT_EQ(status, OLE_WAIT_FOR_RELEASE);  // the source is open: the link connects
    ASSERT_TRUE(client.AwaitRelease(0));
    EXPECT_EQ(OleQueryReleaseError(object), OLE_OK);
    EXPECT_EQ(DrawnColour(object), kRed);
    HANDLE link = 0;
    ASSERT_EQ(OleGetData(object, static_cast<OLECLIPFORMAT>(RegisterClipboardFormat("ObjectLink")), &link), OLE_OK);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(link)), "TestShape");
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(link)) + 10, path.c_str());
    GlobalUnlock(link);
    GlobalUnlock(link);

    // Automatic: the picture follows each change.
    ASSERT_TRUE(Tell("change ff0000"));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_CHANGED) == 1; }));
    EXPECT_EQ(DrawnColour(object), kBlue);

    // Manual: changes wait for an update.
    ASSERT_EQ(OleSetLinkUpdateOptions(object, oleupdate_oncall), OLE_OK);
    OLEOPT_UPDATE option = oleupdate_always;
    ASSERT_EQ(OleGetLinkUpdateOptions(object, &option), OLE_OK);
    EXPECT_EQ(option, oleupdate_oncall);
    ASSERT_TRUE(Tell("change 00ffff"));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(client.Count(OLE_CHANGED), 1);
    EXPECT_EQ(DrawnColour(object), kBlue);
    int releases = client.releases;
    ASSERT_EQ(OleUpdate(object), OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(releases));
    EXPECT_EQ(OleQueryReleaseError(object), OLE_OK);
    EXPECT_EQ(DrawnColour(object), kYellow);
    EXPECT_EQ(OleDelete(object), OLE_OK);
}

TEST_F(OleLink, LinkBreaksWhenItsFileIsRenamedAndReconnectsUnderTheNewName)
{
    std::string path = ShapeFile("ORIGINAL.TSH", kGreen);
    StartServer({path});
    ASSERT_TRUE(AwaitLogged("ready " + std::to_string(servers_.back())));
    ASSERT_TRUE(Tell("copylink"));
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_TRUE(OpenClipboard(0));
    OLESTATUS status =
        OleCreateLinkFromClip("StdFileEditing", &client, document_, "Link #2", &object, olerender_draw, 0);
    CloseClipboard();
    ASSERT_EQ(status, OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(0));
    ASSERT_TRUE(Tell("close"));
    ASSERT_TRUE(AwaitLogged("exit"));

    std::string renamed = shapes_.file("RENAMED.TSH");
    ASSERT_EQ(rename(path.c_str(), renamed.c_str()), 0);
    // The server is started for the old name and cannot open it.
    int releases = client.releases;
    status = OleUpdate(object);
    if (status == OLE_WAIT_FOR_RELEASE) {
        ASSERT_TRUE(client.AwaitRelease(releases));
        status = OleQueryReleaseError(object);
    }
    EXPECT_EQ(status, OLE_ERROR_OPEN);
    EXPECT_TRUE(Logged("open-failed " + path));
    EXPECT_EQ(DrawnColour(object), kGreen);
    // The server started for it has nothing to do and ends too.
    ASSERT_TRUE(PumpUntil([&] {
        std::string log = Log();
        size_t first = log.find("exit\n");
        return first != std::string::npos && log.find("exit\n", first + 1) != std::string::npos;
    }));

    // Pointed at the new name, the link connects and shows the file as it is.
    ShapeFile("RENAMED.TSH", kBlue);
    HGLOBAL link = LinkData(renamed);
    ASSERT_EQ(OleSetData(object, static_cast<OLECLIPFORMAT>(RegisterClipboardFormat("ObjectLink")), link), OLE_OK);
    GlobalFree(link);
    releases = client.releases;
    ASSERT_EQ(OleReconnect(object), OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(releases));
    EXPECT_EQ(OleQueryReleaseError(object), OLE_OK);
    EXPECT_EQ(DrawnColour(object), kBlue);
    EXPECT_TRUE(Logged("open " + renamed));
    EXPECT_EQ(OleDelete(object), OLE_OK);
}

TEST_F(OleLink, DocumentRenamedInItsServerTakesTheLinkAlong)
{
    std::string path = ShapeFile("FIRST.TSH", kRed);
    StartServer({path});
    ASSERT_TRUE(AwaitLogged("ready " + std::to_string(servers_.back())));
    ASSERT_TRUE(Tell("copylink"));
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_EQ(OleCreateLinkFromClip("StdFileEditing", &client, document_, "Link #3", &object, olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    CloseClipboard();
    ASSERT_TRUE(client.AwaitRelease(0));
    std::string second = shapes_.file("SECOND.TSH");
    ASSERT_TRUE(Tell("rename " + second));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_RENAMED) == 1; }));
    HANDLE link = 0;
    ASSERT_EQ(OleGetData(object, static_cast<OLECLIPFORMAT>(RegisterClipboardFormat("ObjectLink")), &link), OLE_OK);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(link)) + 10, second.c_str());
    GlobalUnlock(link);
    EXPECT_EQ(OleDelete(object), OLE_OK);
}

} // namespace
