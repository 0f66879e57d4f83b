// The client's side of a conversation: finding or starting the server,
// the steps of an operation one after another, each with its deadline, and
// the server's news. An operation that cannot go on ends with its error and
// the release notification; the object keeps the data it had.
#include <algorithm>

#include "platform/ole/ole_client_object.h"
#include "platform/ole/ole_link.h"
#include "platform/ole/ole_session.h"
#include "platform/user/peer_link.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLaunchMilliseconds = 20000;  // a server started from its command
constexpr int kAnswerMilliseconds = 8000;   // any one answer of a running server
// While a launch is pending, each tick that reaches no server asks to be woken again after this
// pause, so a launch of 20000 ms is looked at up to about 400 times.
constexpr int kLaunchPollMilliseconds = 50;

// Numbers conversations and transactions from one counter. Zero is skipped, also when the counter
// wraps from 0xFFFFFFFF, because zero means "no conversation" and "nothing awaited" in the object.
uint32_t NextNumber()
{
    static uint32_t next = 0;
    if (++next == 0)
        next = 1;
    return next;
}

void Advance(ClientObject* object);

// The client's callback; false when the object went away inside it.
bool Notify(ClientObject* object, OLE_NOTIFICATION notification)
{
    LPOLECLIENT client = object->client;
    // An object without a callback has nobody who could delete it here, so it counts as still
    // there.
    if (!client || !client->lpvtbl || !client->lpvtbl->CallBack)
        return true;
    client->lpvtbl->CallBack(client, notification, object);
    // The callback may have deleted the object, so only its address is looked up. A caller that
    // gets false must not touch the object again.
    return ClientObjectOf(object) == object;
}

// Finishes the operation. The state is reset before the client hears of it, so that the callback
// finds the object idle and can start another operation without OLE_BUSY. The callback may also
// delete the object, so nothing may use it after this call.
void End(ClientObject* object, OLESTATUS status)
{
    object->steps.clear();
    object->busy = false;
    object->launching = false;
    object->waiting = 0;
    object->releaseError = status;
    // Inside ClientRun the outcome travels as the return value, and a notification would report it
    // twice.
    if (!object->synchronous)
        Notify(object, OLE_RELEASE);
}

// Any error but OLE_ERROR_COMM leaves the connection up, so that after a refused verb, for
// instance, the next operation can use the same conversation.
void Fail(ClientObject* object, OLESTATUS status)
{
    // What is still on its way for this operation cannot be told from what
    // comes later: the conversation goes with the failure.
    if (status == OLE_ERROR_COMM)
        ClientDisconnect(object);
    End(object, status);
}

void Await(ClientObject* object, uint32_t transaction, int milliseconds)
{
    object->waiting = transaction;
    object->deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // The extra millisecond puts the wake past the deadline: for 8000 ms the tick comes at 8001
    // and finds the time used up, not just short of it.
    PeerWakeAfter(milliseconds + 1);
}

// Sends one request under a fresh transaction number and starts the wait for its answer. On false
// the operation has already ended through Fail, and the object may be gone.
bool Send(ClientObject* object, OleMessage message)
{
    message.conversation = object->conversation;
    message.transaction = NextNumber();
    if (!OleLinkSend(object->connection, message)) {
        // Cleared first, so that ClientDisconnect inside Fail returns at once and sends no release
        // over a link that just failed.
        object->connection = -1;
        Fail(object, OLE_ERROR_COMM);
        return false;
    }
    Await(object, message.transaction, kAnswerMilliseconds);
    return true;
}

// An instance that already has the document open comes before any other server of the class.
// Returns 0 when neither is found.
uint32_t FindServer(ClientObject* object, OleOpenHow how)
{
    if (how == OleOpenHow::Link || how == OleOpenHow::Open) {
        if (uint32_t pid = OleFindDocumentServer(object->linkDocument))
            return pid;
    }
    return OleFindClassServer(object->className);
}

// False when the instance cannot be reached (it may be ending and still announced).
bool Open(ClientObject* object, uint32_t pid, OleOpenHow how)
{
    object->connection = PeerConnect(pid);
    if (object->connection < 0)
        return false;
    // From here the tick applies the deadline of the answer and no longer that of the launch.
    object->launching = false;
    object->conversation = NextNumber();
    OleMessage message;
    message.kind = OleMessageKind::Open;
    message.how = how;
    message.className = object->className;
    message.document = (how == OleOpenHow::Link || how == OleOpenHow::Open) ? object->linkDocument : object->name;
    message.item = object->item;
    message.hostApp = object->hostApp;
    message.hostObject = object->hostObject;
    // The result is left aside on purpose: if sending fails the operation is already over, and
    // returning false would make Connect launch a server for it.
    Send(object, message);
    return true;
}

void Connect(ClientObject* object, OleOpenHow how)
{
    // The channel handler and the tick must be in place before a connection can bring answers or a
    // launch needs polling.
    OleLinkListen();
    if (uint32_t pid = FindServer(object, how)) {
        if (Open(object, pid, how))
            return;
    }
    std::string document = (how == OleOpenHow::Link || how == OleOpenHow::Open) ? object->linkDocument : "";
    if (!OleLaunchServer(object->className, document)) {
        Fail(object, OLE_ERROR_LAUNCH);
        return;
    }
    // The Connect step stays at the front of the queue during the launch, because OleClientTick
    // reads from it how to open the conversation.
    object->launching = true;
    object->waiting = 0;
    object->deadline = Clock::now() + std::chrono::milliseconds(kLaunchMilliseconds);
    PeerWakeAfter(kLaunchPollMilliseconds);
}

// Works through the queue until a step needs the server, then returns. The matching answer removes
// that step and calls this again. With Connect, SetNative and DoVerb queued and a connection
// already open, Connect is dropped at once, SetNative is sent, and DoVerb goes out only after the
// reply to SetNative.
void Advance(ClientObject* object)
{
    while (object->busy) {
        if (object->steps.empty()) {
            End(object, OLE_OK);
            return;
        }
        ClientStep step = object->steps.front();
        OleMessage message;
        switch (step.kind) {
        case ClientStep::Kind::Connect:
            // A connection kept from an earlier operation is used again only while the peer link
            // still has it open.
            if (object->connection >= 0 && PeerConnectionOpen(object->connection)) {
                object->steps.pop_front();
                continue;
            }
            object->connection = -1;
            Connect(object, step.how);
            return;
        // A release is not answered, so the loop goes straight on to the next step.
        case ClientStep::Kind::Drop:
            ClientDisconnect(object);
            object->steps.pop_front();
            continue;
        case ClientStep::Kind::SetNative:
            message.kind = OleMessageKind::SetNative;
            message.native = object->native;
            message.hasNative = true;
            break;
        case ClientStep::Kind::HostNames:
            message.kind = OleMessageKind::HostNames;
            message.hostApp = object->hostApp;
            message.hostObject = object->hostObject;
            break;
        case ClientStep::Kind::DoVerb:
            message.kind = OleMessageKind::DoVerb;
            message.verb = static_cast<uint16_t>(step.verb);
            message.show = step.show;
            message.takeFocus = step.takeFocus;
            break;
        case ClientStep::Kind::Request:
            message.kind = OleMessageKind::Request;
            break;
        }
        if (object->connection < 0) {
            Fail(object, OLE_ERROR_NOT_OPEN);
            return;
        }
        // The step stays queued until its answer comes. If sending fails, End has cleared the
        // queue.
        Send(object, message);
        return;
    }
}

// Both numbers must match. A disconnected object has connection -1, so late messages of its old
// conversation find no object and are dropped.
ClientObject* ObjectOfConversation(int connection, uint32_t conversation)
{
    for (ClientObject* object : ClientObjects()) {
        if (object->connection == connection && object->conversation == conversation)
            return object;
    }
    return nullptr;
}

// The server's data, as far as the object takes it: an embedded object
// takes everything, a link only its picture and only when it follows its
// source (always, or on save for a save).
bool Takes(const ClientObject* object, OleDataReason reason)
{
    if (object->type == OleStoredType::Embedded || reason == OleDataReason::Requested ||
        reason == OleDataReason::Initial)
        return true;
    if (object->update == oleupdate_always)
        return true;
    return object->update == oleupdate_onsave && reason == OleDataReason::Saved;
}

void TakeData(ClientObject* object, const OleMessage& message)
{
    if (message.hasNative && object->type == OleStoredType::Embedded)
        object->native = message.native;
    // A message without picture bits leaves the old picture standing, and the metafile and handles
    // made from it stay valid.
    if (message.hasPicture && !message.picture.bits.empty()) {
        object->picture = message.picture;
        ClientPictureChanged(object);
    }
}

void ReceiveData(ClientObject* object, const OleMessage& message)
{
    // Requested data serves as the reply to a Request step, so it must carry the awaited
    // transaction, just as a Reply must.
    bool answer = message.reason == OleDataReason::Requested && message.transaction == object->waiting &&
                  object->busy;
    if (message.reason == OleDataReason::Requested && !answer)
        return;  // an answer to nothing asked
    bool takes = Takes(object, message.reason);
    if (takes)
        TakeData(object, message);
    if (answer) {
        // The step is still queued and the object busy during this callback, so an operation
        // started from it gets OLE_BUSY.
        if (!Notify(object, OLE_CHANGED))
            return;
        object->steps.pop_front();
        object->waiting = 0;
        Advance(object);
        return;
    }
    // Initial data is stored without telling the client, and data a link does not follow is
    // neither stored nor announced.
    if (!takes || message.reason == OleDataReason::Initial)
        return;
    switch (message.reason) {
    case OleDataReason::Changed:
        Notify(object, OLE_CHANGED);
        break;
    case OleDataReason::Saved:
        Notify(object, OLE_SAVED);
        break;
    case OleDataReason::Closed:
        // A link's source closing changes nothing the container shows.
        if (object->type == OleStoredType::Embedded)
            Notify(object, OLE_CLOSED);
        break;
    default:
        break;
    }
}

} // namespace

OLESTATUS ClientRun(ClientObject* object, std::deque<ClientStep> steps)
{
    if (object->busy)
        return OLE_BUSY;
    object->steps = std::move(steps);
    object->busy = true;
    object->releaseError = OLE_OK;
    // While this is set End stays silent. Once it is cleared below, an operation still running
    // reports its end by OLE_RELEASE.
    object->synchronous = true;
    Advance(object);
    if (ClientObjectOf(object) != object)
        return OLE_ERROR_OBJECT;
    object->synchronous = false;
    return object->busy ? OLE_WAIT_FOR_RELEASE : object->releaseError;
}

void ClientDisconnect(ClientObject* object)
{
    if (object->connection < 0)
        return;
    OleMessage message;
    message.kind = OleMessageKind::Release;
    message.conversation = object->conversation;
    // The object lets go of the connection before anything is sent or closed, so a close reported
    // for it no longer matches this object.
    int connection = object->connection;
    object->connection = -1;
    object->conversation = 0;
    if (PeerConnectionOpen(connection)) {
        OleLinkSend(connection, message);
        PeerClose(connection);
    }
}

void OleClientReceive(int connection, const OleMessage& message)
{
    ClientObject* object = ObjectOfConversation(connection, message.conversation);
    if (!object)
        return;
    switch (message.kind) {
    case OleMessageKind::Reply:
        // Zero is refused by itself because waiting is also 0 during a launch. A repeated reply
        // fails too, since waiting is cleared once the first is taken.
        if (!object->busy || message.transaction != object->waiting || message.transaction == 0)
            return;
        if (message.status != OLE_OK) {
            // One refused step ends the whole operation, and the steps behind it are dropped.
            Fail(object, static_cast<OLESTATUS>(message.status));
            return;
        }
        object->steps.pop_front();
        object->waiting = 0;
        Advance(object);
        return;
    case OleMessageKind::Data:
        ReceiveData(object, message);
        return;
    case OleMessageKind::Renamed:
        if (object->type != OleStoredType::Link)
            return;
        // Later searches for a running server and later launches use this new name.
        object->linkDocument = message.document;
        Notify(object, OLE_RENAMED);
        return;
    case OleMessageKind::Closed:
        // The connection is forgotten before Fail runs, so no release goes back to a server that
        // has closed.
        object->connection = -1;
        object->conversation = 0;
        PeerClose(connection);
        if (object->busy)
            Fail(object, OLE_ERROR_COMM);
        return;
    default:
        return;
    }
}

void OleClientConnectionClosed(int connection)
{
    for (ClientObject* object : ClientObjects()) {
        // The list is a copy, and a callback for an earlier object may have deleted this one, so
        // the pointer is checked before its fields are read.
        if (ClientObjectOf(object) != object || object->connection != connection)
            continue;
        object->connection = -1;
        object->conversation = 0;
        if (object->busy)
            Fail(object, OLE_ERROR_COMM);
    }
}

void OleClientTick()
{
    OleReapServers();
    auto now = Clock::now();
    for (ClientObject* object : ClientObjects()) {
        if (ClientObjectOf(object) != object || !object->busy)
            continue;
        if (object->launching) {
            ClientStep step = object->steps.front();
            uint32_t pid = FindServer(object, step.how);
            // An instance that is announced but not yet reachable is tried again at the next tick.
            // The deadline is checked only after the attempt, so a server that appears at the last
            // moment still counts.
            if (pid && Open(object, pid, step.how))
                continue;
            if (now >= object->deadline) {
                Fail(object, OLE_ERROR_LAUNCH);
                continue;
            }
            PeerWakeAfter(kLaunchPollMilliseconds);
            continue;
        }
        if (object->waiting && now >= object->deadline)
            Fail(object, OLE_ERROR_COMM);  // a server that does not answer is as good as gone
    }
}
