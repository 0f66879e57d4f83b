// A container embeds the test server's object: made by OleCreate or from the
// clipboard, drawn, activated, following the server's changes, saved to a
// stream and drawn again in a fresh process without the server; a server
// that dies mid-conversation leaves the object as it was.
#include "tests/ole/ole_session_fixture.h"

#include <cstring>

#include "tests/support/test_child.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"

namespace {

using namespace oletest;
using OleEmbedding = OleSession;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A stream over a byte vector.
struct MemoryStream : OLESTREAM {
    std::vector<uint8_t> bytes;
    size_t at = 0;

    static DWORD CALLBACK Get(LPOLESTREAM stream, void* buffer, DWORD count)
    {
        auto* self = static_cast<MemoryStream*>(stream);
        DWORD n = static_cast<DWORD>(std::min<size_t>(count, self->bytes.size() - self->at));
        if (n)
            memcpy(buffer, self->bytes.data() + self->at, n);
        self->at += n;
        return n;
    }
    static DWORD CALLBACK Put(LPOLESTREAM stream, const void* buffer, DWORD count)
    {
        auto* self = static_cast<MemoryStream*>(stream);
        const auto* p = static_cast<const uint8_t*>(buffer);
        self->bytes.insert(self->bytes.end(), p, p + count);
        return count;
    }
    MemoryStream()
    {
        static OLESTREAMVTBL methods = {Get, Put};
        lpstbl = &methods;
    }
};

TEST_F(OleEmbedding, CreatedObjectIsDrawnShownAndFollowsTheServerUntilItCloses)
{
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_EQ(OleCreate("StdFileEditing", &client, "TestShape", document_, "Shape #1", &object, olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    EXPECT_EQ(OleQueryReleaseStatus(object), OLE_BUSY);
    ASSERT_TRUE(client.AwaitRelease(0));
    EXPECT_EQ(OleQueryReleaseError(object), OLE_OK);
    EXPECT_TRUE(Logged("create"));
    EXPECT_TRUE(Logged("show"));  // the server's window opened with the object
    EXPECT_EQ(DrawnColour(object), kRed);
    RECT bounds{};
    ASSERT_EQ(OleQueryBounds(object, &bounds), OLE_OK);
    EXPECT_EQ(bounds.right, 2540);
    EXPECT_EQ(bounds.bottom, 2540);

    ASSERT_TRUE(Tell("change 00ff00"));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_CHANGED) == 1; }));
    EXPECT_EQ(DrawnColour(object), kGreen);
    HANDLE native = 0;
    ASSERT_EQ(OleGetData(object, static_cast<OLECLIPFORMAT>(RegisterClipboardFormat("Native")), &native), OLE_OK);
    ASSERT_GE(GlobalSize(native), sizeof(COLORREF));
    EXPECT_EQ(*static_cast<const COLORREF*>(GlobalLock(native)), kGreen);
    GlobalUnlock(native);

    ASSERT_TRUE(Tell("change ff0000"));
    ASSERT_TRUE(Tell("close"));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_CLOSED) == 1; }));
    EXPECT_EQ(DrawnColour(object), kBlue);
    ASSERT_TRUE(AwaitLogged("exit"));  // nobody is left to serve
    EXPECT_EQ(DrawnColour(object), kBlue);
    EXPECT_EQ(OleDelete(object), OLE_OK);
    EXPECT_EQ(OleDelete(object), OLE_ERROR_OBJECT);
}

TEST_F(OleEmbedding, ObjectPastedFromAnotherProcessIsDrawnAndActivatedWithItsOwnData)
{
    std::string path = ShapeFile("PICTURE.TSH", kBlue);
    StartServer({path});
    ASSERT_TRUE(AwaitLogged("ready " + std::to_string(servers_.back())));
    ASSERT_TRUE(Tell("copy"));

    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(OleCreateFromClip("StdFileEditing", &client, document_, "Shape #2", &object, olerender_draw, 0),
              OLE_OK);
    CloseClipboard();
    ASSERT_NE(object, nullptr);
    EXPECT_NE(Log().find("rendered "), std::string::npos);  // rendered late, in the server
    EXPECT_EQ(DrawnColour(object), kBlue);

    // Activation hands the server the object's own data in a new document.
    ASSERT_EQ(OleActivate(object, OLEVERB_PRIMARY, TRUE, TRUE, 0, nullptr), OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(0));
    EXPECT_EQ(OleQueryReleaseError(object), OLE_OK);
    EXPECT_TRUE(Logged("edit"));
    EXPECT_TRUE(Logged("setdata ff0000"));
    ASSERT_TRUE(Tell("change 00ff00"));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_CHANGED) == 1; }));
    EXPECT_EQ(DrawnColour(object), kGreen);
    EXPECT_EQ(OleDelete(object), OLE_OK);
}

TEST_F(OleEmbedding, StaticPasteTakesOnlyThePicture)
{
    std::string path = ShapeFile("STATIC.TSH", kGreen);
    StartServer({path});
    ASSERT_TRUE(AwaitLogged("ready " + std::to_string(servers_.back())));
    ASSERT_TRUE(Tell("copy"));
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(OleCreateFromClip("Static", &client, document_, "Shape #3", &object, olerender_draw, 0), OLE_OK);
    CloseClipboard();
    EXPECT_EQ(DrawnColour(object), kGreen);
    EXPECT_EQ(OleActivate(object, OLEVERB_PRIMARY, TRUE, TRUE, 0, nullptr), OLE_ERROR_STATIC);
    EXPECT_EQ(OleQueryProtocol(object, "StdFileEditing"), nullptr);
    EXPECT_EQ(OleDelete(object), OLE_OK);
}

// The child: loads the stream written by the test from MARDEL_OLE_STREAM and
// draws it; 0 when it drew green, with no server of the class running.
int DrawSavedObject()
{
    WinplatTestResetUser();
    const char* file = getenv("MARDEL_OLE_STREAM");
    std::ifstream in(file ? file : "", std::ios::binary);
    MemoryStream stream;
    stream.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    LHCLIENTDOC document = 0;
    if (OleRegisterClientDoc("Container", "FRESH.DOC", 0, &document) != OLE_OK)
        return 2;
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    if (OleLoadFromStream(&stream, "StdFileEditing", &client, document, "Shape #9", &object) != OLE_OK)
        return 3;
    OLESTATUS drawn = OLE_OK;
    COLORREF colour = DrawnColour(object, &drawn);
    if (colour != kGreen) {
        fprintf(stderr, "drawn %06x status %d\n", static_cast<unsigned>(colour), drawn);
        OleDelete(object);
        return 4;
    }
    if (OleDelete(object) != OLE_OK || OleRevokeClientDoc(document) != OLE_OK)
        return 5;
    return 0;
}
TestChildRegistration drawSavedObject("ole-draw-saved", DrawSavedObject);

TEST_F(OleEmbedding, SavedObjectIsDrawnInAFreshProcessWithoutItsServer)
{
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_EQ(OleCreate("StdFileEditing", &client, "TestShape", document_, "Shape #4", &object, olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(0));
    ASSERT_TRUE(Tell("change 00ff00"));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_CHANGED) == 1; }));
    ASSERT_TRUE(Tell("close"));
    ASSERT_TRUE(AwaitLogged("exit"));

    MemoryStream stream;
    ASSERT_EQ(OleSaveToStream(object, &stream), OLE_OK);
    DWORD size = 0;
    ASSERT_EQ(OleQuerySize(object, &size), OLE_OK);
    EXPECT_EQ(size, stream.bytes.size());
    std::string file = shapes_.file("object.bin");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(stream.bytes.data()),
                                               static_cast<std::streamsize>(stream.bytes.size()));
    EXPECT_EQ(OleDelete(object), OLE_OK);

    setenv("MARDEL_OLE_STREAM", file.c_str(), 1);
    setenv("MARDEL_TEST_CHILD", "ole-draw-saved", 1);
    char self[512] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, environ), 0);
    unsetenv("MARDEL_TEST_CHILD");
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(OleEmbedding, ServerKilledMidConversationLeavesTheLastPictureAndAnError)
{
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_EQ(OleCreate("StdFileEditing", &client, "TestShape", document_, "Shape #5", &object, olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(0));
    ASSERT_TRUE(Tell("change ff0000"));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_CHANGED) == 1; }));
    pid_t server = ServerPid();
    ASSERT_GT(server, 0);

    // The server stops answering in the middle of a request, then dies.
    std::string aside = shapes_.file("command.new");
    std::ofstream(aside) << "stall\n";
    rename(aside.c_str(), shapes_.file("command").c_str());
    ASSERT_TRUE(AwaitLogged("stalling"));
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(OleActivate(object, OLEVERB_PRIMARY, TRUE, TRUE, 0, nullptr), OLE_WAIT_FOR_RELEASE);
    kill(server, SIGKILL);
    ASSERT_TRUE(client.AwaitRelease(1, 15000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(OleQueryReleaseError(object), OLE_ERROR_COMM);
    EXPECT_EQ(OleQueryReleaseStatus(object), OLE_OK);
    EXPECT_EQ(DrawnColour(object), kBlue);
    EXPECT_EQ(OleDelete(object), OLE_OK);
}

TEST_F(OleEmbedding, CallsRefuseWhatIsNotTheirs)
{
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    OLEOBJECT stranger{};
    EXPECT_EQ(OleDraw(&stranger, 0, nullptr, nullptr, 0), OLE_ERROR_OBJECT);
    EXPECT_EQ(OleActivate(nullptr, 0, TRUE, TRUE, 0, nullptr), OLE_ERROR_OBJECT);
    EXPECT_EQ(OleCreate("StdFileEditing", &client, "TestShape", document_ + 99, "A", &object, olerender_draw, 0),
              OLE_ERROR_HANDLE);
    EXPECT_EQ(OleCreate("StdFileEditing", &client, "NoSuchClass", document_, "A", &object, olerender_draw, 0),
              OLE_ERROR_CLASS);
    EXPECT_EQ(OleCreate("Other", &client, "TestShape", document_, "A", &object, olerender_draw, 0),
              OLE_ERROR_PROTOCOL);
    EXPECT_EQ(OleCreate("StdFileEditing", &client, "TestShape", document_, "A/B", &object, olerender_draw, 0),
              OLE_ERROR_NAME);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(OleRevokeServer(12345), OLE_ERROR_HANDLE);
    EXPECT_EQ(OleRevokeClientDoc(document_), OLE_OK);
    EXPECT_EQ(OleRevokeClientDoc(document_), OLE_ERROR_HANDLE);
}

} // namespace
