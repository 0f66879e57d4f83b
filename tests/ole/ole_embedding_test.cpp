// A container embeds the test server's object: made by OleCreate or from the
// clipboard, drawn, activated, following the server's changes, saved to a
// stream and drawn again in a fresh process without the server; a server
// that dies mid-conversation leaves the object as it was.
#include "tests/ole/ole_session_fixture.h"

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "platform/ole/ole_wire.h"
#include "platform/user/peer_frame.h"
#include "tests/support/test_child.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"

namespace {

using namespace oletest;
using OleEmbedding = OleSession;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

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

    // A change the server told nobody of comes on an update.
    ASSERT_TRUE(Tell("quiet 0000ff"));
    int releases = client.releases;
    ASSERT_EQ(OleUpdate(object), OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(releases));
    EXPECT_EQ(OleQueryReleaseError(object), OLE_OK);
    EXPECT_EQ(DrawnColour(object), kRed);

    ASSERT_TRUE(Tell("quiet 00ff00"));
    ASSERT_TRUE(Tell("save"));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_SAVED) >= 1; }));
    EXPECT_EQ(DrawnColour(object), kGreen);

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
    EXPECT_EQ(RunTestChild("ole-draw-saved"), 0);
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

TEST_F(OleEmbedding, BlockedServerAnswersOnlyOnceUnblocked)
{
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_EQ(OleCreate("StdFileEditing", &client, "TestShape", document_, "Shape #6", &object, olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(0));
    ASSERT_TRUE(Tell("block"));
    ASSERT_EQ(OleSetHostNames(object, "Container", "Drawing"), OLE_WAIT_FOR_RELEASE);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(client.releases, 1);
    EXPECT_FALSE(Logged("hostnames Container Drawing"));
    ASSERT_TRUE(Tell("unblock"));
    ASSERT_TRUE(client.AwaitRelease(1));
    EXPECT_EQ(OleQueryReleaseError(object), OLE_OK);
    EXPECT_TRUE(Logged("hostnames Container Drawing"));
    EXPECT_EQ(OleDelete(object), OLE_OK);
}

TEST_F(OleEmbedding, ObjectMadeFromAFileTakesItsDataAndLetsTheServerGo)
{
    std::string path = ShapeFile("FROMFILE.TSH", kGreen);
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_EQ(OleCreateFromFile("StdFileEditing", &client, nullptr, path.c_str(), document_, "Shape #7", &object,
                                olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(0));
    EXPECT_EQ(OleQueryReleaseError(object), OLE_OK);
    EXPECT_TRUE(Logged("open " + path));
    EXPECT_EQ(DrawnColour(object), kGreen);
    ASSERT_TRUE(AwaitLogged("exit"));  // the object is the container's own now
    EXPECT_EQ(DrawnColour(object), kGreen);
    EXPECT_EQ(OleDelete(object), OLE_OK);
}

TEST_F(OleEmbedding, ClonesConversionsAndNamesOfAnObject)
{
    std::string path = ShapeFile("NAMES.TSH", kBlue);
    StartServer({path});
    ASSERT_TRUE(AwaitLogged("ready " + std::to_string(servers_.back())));
    ASSERT_TRUE(Tell("copy"));
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_EQ(OleCreateFromClip("StdFileEditing", &client, document_, "Shape #8", &object, olerender_draw, 0),
              OLE_OK);
    CloseClipboard();

    LPOLEOBJECT clone = nullptr;
    ASSERT_EQ(OleClone(object, &client, document_, "Shape #8a", &clone), OLE_OK);
    EXPECT_EQ(DrawnColour(clone), kBlue);
    EXPECT_NE(OleQueryProtocol(clone, "StdFileEditing"), nullptr);
    LPOLEOBJECT picture = nullptr;
    ASSERT_EQ(OleObjectConvert(clone, "Static", &client, document_, "Shape #8b", &picture), OLE_OK);
    EXPECT_EQ(DrawnColour(picture), kBlue);
    EXPECT_EQ(OleQueryProtocol(picture, "StdFileEditing"), nullptr);
    HANDLE native = 0;
    EXPECT_EQ(OleGetData(picture, static_cast<OLECLIPFORMAT>(RegisterClipboardFormat("Native")), &native),
              OLE_ERROR_FORMAT);

    ASSERT_EQ(OleRename(clone, "Renamed"), OLE_OK);
    char name[14] = {};
    UINT size = sizeof(name);
    ASSERT_EQ(OleQueryName(clone, name, &size), OLE_OK);
    EXPECT_STREQ(name, "Renamed");
    EXPECT_EQ(size, 7u);
    size = 4;
    ASSERT_EQ(OleQueryName(clone, name, &size), OLE_OK);
    EXPECT_STREQ(name, "Ren");  // cut to the buffer
    EXPECT_EQ(OleRename(clone, "With/Slash"), OLE_ERROR_NAME);
    EXPECT_EQ(OleRevokeClientDoc(document_), OLE_ERROR_NOT_EMPTY);
    EXPECT_EQ(OleRenameClientDoc(document_, "RENAMED.DOC"), OLE_OK);
    EXPECT_EQ(OleSavedClientDoc(document_), OLE_OK);
    for (LPOLEOBJECT made : {object, clone, picture})
        EXPECT_EQ(OleDelete(made), OLE_OK);
}

// A raw connection to an instance's endpoint, as a hostile peer makes it.
int ConnectTo(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What comes back within two seconds, until the peer closes.
std::vector<uint8_t> Answer(int fd, bool* closed)
{
    std::vector<uint8_t> bytes;
    *closed = false;
    for (int i = 0; i < 200; ++i) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 10) <= 0) {
            if (!bytes.empty())
                return bytes;
            continue;
        }
        uint8_t buffer[4096];
        ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            *closed = true;
            return bytes;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

TEST_F(OleEmbedding, HostilePeerIsAnsweredWithErrorsOrCutOffAndTheServerGoesOn)
{
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_EQ(OleCreate("StdFileEditing", &client, "TestShape", document_, "Shape #10", &object, olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(0));
    std::string endpoint = runtime_.file("winplat-" + std::to_string(getuid()) + "-ole" + std::to_string(getpid()) +
                                         ".d/p" + std::to_string(ServerPid()) + ".sock");

    // A request about a conversation the peer never opened: the error, nothing done.
    int fd = ConnectTo(endpoint);
    ASSERT_GE(fd, 0);
    OleMessage request;
    request.kind = OleMessageKind::DoVerb;
    request.conversation = 4242;
    request.transaction = 7;
    request.show = true;
    std::vector<uint8_t> payload = EncodeOleMessage(request);
    std::vector<uint8_t> frame = PeerEncodeFrame(kPeerChannelOle, payload.data(), payload.size());
    ASSERT_EQ(send(fd, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
    bool closed = false;
    std::vector<uint8_t> bytes = Answer(fd, &closed);
    PeerFrameReader reader;
    reader.Feed(bytes.data(), bytes.size());
    PeerFrame answer;
    ASSERT_EQ(reader.Next(&answer), PeerFrameReader::Result::Frame);
    OleMessage reply;
    ASSERT_TRUE(DecodeOleMessage(answer.payload, &reply));
    EXPECT_EQ(reply.kind, OleMessageKind::Reply);
    EXPECT_EQ(reply.transaction, 7u);
    EXPECT_EQ(reply.status, OLE_ERROR_OBJECT);

    // A damaged message ends the peer's connection, and a lying frame too.
    std::vector<uint8_t> damaged = payload;
    damaged[0] = 99;
    frame = PeerEncodeFrame(kPeerChannelOle, damaged.data(), damaged.size());
    ASSERT_EQ(send(fd, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
    Answer(fd, &closed);
    EXPECT_TRUE(closed);
    close(fd);
    fd = ConnectTo(endpoint);
    ASSERT_GE(fd, 0);
    const uint8_t lying[] = {'W', 'L', 'P', '1', 1, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    ASSERT_EQ(send(fd, lying, sizeof(lying), 0), static_cast<ssize_t>(sizeof(lying)));
    Answer(fd, &closed);
    EXPECT_TRUE(closed);
    close(fd);

    // The container's own conversation goes on.
    ASSERT_TRUE(Tell("change ff0000"));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_CHANGED) == 1; }));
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
