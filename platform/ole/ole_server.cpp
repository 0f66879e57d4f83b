// The server library: the servers and documents a program registers, and
// the conversations containers hold with their objects. Requests come from
// other processes: each names a conversation of its own connection, and one
// that names another, or a class this program does not serve, is answered
// with the error and goes no further.
#include <algorithm>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <strings.h>

#include "platform/ole/ole_link.h"
#include "platform/ole/ole_presentation.h"
#include "platform/ole/ole_session.h"
#include "platform/user/peer_link.h"
#include "win/global_memory.h"
#include "win/ole.h"
#include "win/user_clipboard.h"

namespace {

// Handles are counted up from these bases and 0 is never issued, so 0 can mean "no such server" or
// "no such document" in the lookups below.
constexpr LHSERVER kFirstServer = 0x53560001;
constexpr LHSERVERDOC kFirstDocument = 0x53440001;
// The limit holds for each blocked server separately: with 64 requests waiting, the 65th is
// answered OLE_ERROR_SERVER_BLOCKED and is not kept.
constexpr size_t kMaxQueued = 64;

struct ServerRecord {
    std::string className;
    LPOLESERVER server = nullptr;
    bool blocked = false;
    // Requests that came while the server was blocked, oldest first, each with the connection it
    // must be answered on.
    std::deque<std::pair<int, OleMessage>> queued;
    bool served = false;  // some container talked to it
};

struct DocumentRecord {
    LHSERVER server = 0;
    // Null while the program is still making the document; Serve refuses requests other than
    // Release until it is set.
    LPOLESERVERDOC document = nullptr;
    std::string name;
    // Set once the name has been announced, so that the name is withdrawn only when there is
    // something to withdraw.
    bool announced = false;
    bool forEmbedding = false;  // made for one container's embedded object
};

struct Conversation;

// The client a server's object tells of its changes: one per conversation.
struct ConversationClient : OLECLIENT {
    int connection = -1;
    uint32_t id = 0;
};

// The key is the pair of connection and id. The container sends the id, so two connections may use
// the same number without meeting.
struct Conversation {
    int connection = -1;
    uint32_t id = 0;
    LHSERVERDOC document = 0;
    // Null from the moment the conversation is recorded until GetObject has succeeded; code that
    // ends a conversation must allow for that.
    LPOLEOBJECT object = nullptr;
    bool link = false;
    // The program is given the address of this member, so a conversation must stay where it is in
    // memory for as long as it lasts.
    ConversationClient client;
};

struct ServerState {
    std::map<LHSERVER, ServerRecord> servers;
    std::map<LHSERVERDOC, DocumentRecord> documents;
    // A list, because its elements do not move when others are added or removed; ObjectNews
    // recognises a client by its address.
    std::list<Conversation> conversations;
    LHSERVER nextServer = kFirstServer;
    LHSERVERDOC nextDocument = kFirstDocument;
};

ServerState& State()
{
    static ServerState state;
    return state;
}

// The pointer is good only until the conversation is removed. A call into the program may do that,
// so callers look it up again after such calls.
Conversation* Find(int connection, uint32_t id)
{
    for (Conversation& conversation : State().conversations) {
        if (conversation.connection == connection && conversation.id == id)
            return &conversation;
    }
    return nullptr;
}

ServerRecord* ServerOf(LHSERVER handle)
{
    auto found = State().servers.find(handle);
    return found == State().servers.end() ? nullptr : &found->second;
}

DocumentRecord* DocumentOf(LHSERVERDOC handle)
{
    auto found = State().documents.find(handle);
    return found == State().documents.end() ? nullptr : &found->second;
}

// Class names are compared without regard to case; 0 means that no registered server has the
// class.
LHSERVER ServerOfClass(const std::string& className)
{
    for (const auto& [handle, server] : State().servers) {
        if (strcasecmp(server.className.c_str(), className.c_str()) == 0)
            return handle;
    }
    return 0;
}

LHSERVERDOC DocumentNamed(LHSERVER server, const std::string& name)
{
    for (const auto& [handle, document] : State().documents) {
        // Documents made for an embedded object are passed over, so a link or open by name cannot
        // join another container's private document.
        if (document.server == server && !document.forEmbedding &&
            strcasecmp(document.name.c_str(), name.c_str()) == 0)
            return handle;
    }
    return 0;
}

void Reply(int connection, uint32_t id, uint32_t transaction, OLESTATUS status)
{
    OleMessage reply;
    reply.kind = OleMessageKind::Reply;
    reply.conversation = id;
    reply.transaction = transaction;
    reply.status = static_cast<uint16_t>(status);
    OleLinkSend(connection, reply);
}

// What the object renders now; the handles it gives are the library's and
// are freed here.
OLESTATUS ObjectData(Conversation* conversation, OleMessage* data)
{
    LPOLEOBJECT object = conversation->object;
    if (!object || !object->lpvtbl || !object->lpvtbl->GetData)
        return OLE_ERROR_OBJECT;
    data->hasPicture = OlePictureOfObject(object, &data->picture);
    if (!data->hasPicture)
        return OLE_ERROR_REQUEST_PICT;
    // A link is sent the picture alone; native data goes only to an embedded object's container.
    if (conversation->link)
        return OLE_OK;
    HANDLE native = 0;
    OLESTATUS status = object->lpvtbl->GetData(object, static_cast<OLECLIPFORMAT>(OleNativeFormat()), &native);
    if (status != OLE_OK || !native)
        return OLE_ERROR_REQUEST_NATIVE;
    // The bytes are put into the message first, because the program's block is freed on the next
    // line.
    data->hasNative = OleBlockBytes(native, &data->native);
    GlobalFree(native);
    return data->hasNative ? OLE_OK : OLE_ERROR_REQUEST_NATIVE;
}

// Sends the object's present data as one message. Transaction 0 marks news nobody asked for, and a
// failure to render it is dropped; with any other transaction the container gets the error as a
// Reply.
void SendData(int connection, uint32_t id, OleDataReason reason, uint32_t transaction)
{
    Conversation* conversation = Find(connection, id);
    if (!conversation)
        return;
    OleMessage data;
    data.kind = OleMessageKind::Data;
    data.conversation = id;
    data.transaction = transaction;
    data.reason = reason;
    OLESTATUS status = ObjectData(conversation, &data);
    if (status != OLE_OK) {
        if (transaction)
            Reply(connection, id, transaction, status);
        return;
    }
    OleLinkSend(connection, data);
}

int CALLBACK ObjectNews(LPOLECLIENT client, OLE_NOTIFICATION notification, LPOLEOBJECT)
{
    // The client is one of ours only while its conversation lasts.
    ConversationClient* ours = nullptr;
    // The pointer is only compared with addresses held in the list, and its fields are read after
    // a match, so a client whose conversation has ended is never dereferenced.
    for (Conversation& conversation : State().conversations) {
        if (&conversation.client == client)
            ours = &conversation.client;
    }
    if (!ours)
        return 0;
    switch (notification) {
    case OLE_CHANGED:
        SendData(ours->connection, ours->id, OleDataReason::Changed, 0);
        break;
    case OLE_SAVED:
        SendData(ours->connection, ours->id, OleDataReason::Saved, 0);
        break;
    // The container receives the last data with the reason Closed. The conversation itself stays
    // until the container releases it or the document is revoked.
    case OLE_CLOSED:
        SendData(ours->connection, ours->id, OleDataReason::Closed, 0);
        break;
    default:
        break;
    }
    return 1;
}

OLECLIENTVTBL& NewsMethods()
{
    static OLECLIENTVTBL methods = {ObjectNews};
    return methods;
}

// Forgets a document and releases the program's side of it. Conversations are not touched here, so
// both callers run CloseConversations first.
void ReleaseDocument(LHSERVERDOC handle)
{
    DocumentRecord* document = DocumentOf(handle);
    if (!document)
        return;
    LPOLESERVERDOC app = document->document;
    if (document->announced)
        OleWithdrawDocument(document->name);
    // The record goes before Release is called, so that a call the program makes about this handle
    // from within Release finds nothing and cannot release it twice.
    State().documents.erase(handle);
    if (app && app->lpvtbl && app->lpvtbl->Release)
        app->lpvtbl->Release(app);
}

// The server hears when the last container let go of it.
void ServerMayRest(LHSERVER handle)
{
    ServerRecord* server = ServerOf(handle);
    if (!server || !server->served)
        return;
    // One conversation on any document of this server is enough to keep it in use.
    for (const Conversation& conversation : State().conversations) {
        DocumentRecord* document = DocumentOf(conversation.document);
        if (document && document->server == handle)
            return;
    }
    // Cleared before the call, so that the program is told once even if its Release revokes
    // documents or the server and comes back here. The next Open sets it again.
    server->served = false;
    if (server->server && server->server->lpvtbl && server->server->lpvtbl->Release)
        server->server->lpvtbl->Release(server->server);
}

// Ends one conversation: the object is released; a document made for an
// embedded object is closed with it.
void EndConversation(int connection, uint32_t id)
{
    Conversation* conversation = Find(connection, id);
    if (!conversation)
        return;
    LPOLEOBJECT object = conversation->object;
    LHSERVERDOC handle = conversation->document;
    // Removed before the object is released: news sent from within Release then finds no
    // conversation and is ignored.
    State().conversations.remove_if(
        [connection, id](const Conversation& c) { return c.connection == connection && c.id == id; });
    if (object && object->lpvtbl && object->lpvtbl->Release)
        object->lpvtbl->Release(object);
    // Looked up only now, since releasing the object may have led the program to revoke the
    // document.
    DocumentRecord* document = DocumentOf(handle);
    if (!document)
        return;
    // Copied out because Close may revoke the document and take the record with it.
    LHSERVER server = document->server;
    bool used = false;
    for (const Conversation& other : State().conversations)
        used = used || other.document == handle;
    // Close only tells the program; the record stays until the program revokes the document or its
    // server. Documents that are not for embedding stay open when their last container leaves.
    if (document->forEmbedding && !used) {
        LPOLESERVERDOC app = document->document;
        if (app && app->lpvtbl && app->lpvtbl->Close)
            app->lpvtbl->Close(app);
    }
    ServerMayRest(server);
}

OLESTATUS OpenDocument(ServerRecord* server, LHSERVER serverHandle, const OleMessage& message,
                       LHSERVERDOC* handle)
{
    LPOLESERVER app = server->server;
    // Link and Open share a document that is already open under the name. Create and Edit make a
    // new one each time, even when the name is in use.
    if (message.how == OleOpenHow::Link || message.how == OleOpenHow::Open) {
        if ((*handle = DocumentNamed(serverHandle, message.document)) != 0)
            return OLE_OK;
    }
    LHSERVERDOC made = State().nextDocument++;
    LPOLESERVERDOC document = nullptr;
    OLESTATUS status = OLE_ERROR_GENERIC;
    // The record exists while the program makes its document, so that the
    // calls it makes about the handle find it.
    DocumentRecord& record = State().documents[made];
    record.server = serverHandle;
    record.name = message.document;
    record.forEmbedding = message.how == OleOpenHow::Create || message.how == OleOpenHow::Edit;
    const char* className = server->className.c_str();
    switch (message.how) {
    case OleOpenHow::Create:
        // A method the program left null counts as a refusal, with the error that belongs to the
        // request.
        status = app->lpvtbl->Create ? app->lpvtbl->Create(app, made, className, message.document.c_str(), &document)
                                     : OLE_ERROR_NEW;
        break;
    case OleOpenHow::Edit:
        status = app->lpvtbl->Edit ? app->lpvtbl->Edit(app, made, className, message.document.c_str(), &document)
                                   : OLE_ERROR_EDIT;
        break;
    case OleOpenHow::Open:
    case OleOpenHow::Link:
        status = app->lpvtbl->Open ? app->lpvtbl->Open(app, made, message.document.c_str(), &document)
                                   : OLE_ERROR_OPEN;
        break;
    }
    // The program may have revoked the new handle while making the document, so the record is
    // looked up again and not taken from the reference above.
    DocumentRecord* kept = DocumentOf(made);
    if (status != OLE_OK || !document || !document->lpvtbl || !kept) {
        State().documents.erase(made);
        // A program that reports success but gives no usable document must not pass as OLE_OK, so
        // that case becomes OLE_ERROR_OPEN.
        return status == OLE_OK ? OLE_ERROR_OPEN : status;
    }
    kept->document = document;
    // Only documents that others may find by name are announced; one made for Create or Edit stays
    // unannounced unless it is renamed.
    if (!kept->forEmbedding) {
        OleAnnounceDocument(kept->name);
        kept->announced = true;
    }
    *handle = made;
    return OLE_OK;
}

void ServeOpen(int connection, const OleMessage& message)
{
    // An unknown class gives handle 0, for which ServerOf finds no record, so the check below
    // covers both cases.
    LHSERVER serverHandle = ServerOfClass(message.className);
    ServerRecord* server = ServerOf(serverHandle);
    if (!server || !server->server || !server->server->lpvtbl) {
        Reply(connection, message.conversation, message.transaction, OLE_ERROR_CLASS);
        return;
    }
    // An id already in use on this connection is refused, because Find could no longer tell the
    // two conversations apart.
    if (Find(connection, message.conversation)) {
        Reply(connection, message.conversation, message.transaction, OLE_ERROR_ALREADY_REGISTERED);
        return;
    }
    LHSERVERDOC handle = 0;
    // A container asked: once none is left, the server hears it may rest,
    // also when this request fails (a server started for it has nothing else to do).
    server->served = true;
    OLESTATUS status = OpenDocument(server, serverHandle, message, &handle);
    DocumentRecord* document = DocumentOf(handle);
    if (status != OLE_OK || !document) {
        Reply(connection, message.conversation, message.transaction, status == OLE_OK ? OLE_ERROR_OPEN : status);
        ServerMayRest(serverHandle);
        return;
    }
    // Recorded before GetObject is called, because the program receives the address of the client
    // inside it. News sent during that call is recognised but sends no data, as the object is
    // still null.
    Conversation& conversation = State().conversations.emplace_back();
    conversation.connection = connection;
    conversation.id = message.conversation;
    conversation.document = handle;
    conversation.link = message.how == OleOpenHow::Link;
    conversation.client.lpvtbl = &NewsMethods();
    conversation.client.connection = connection;
    conversation.client.id = message.conversation;
    LPOLESERVERDOC app = document->document;
    LPOLEOBJECT object = nullptr;
    status = app->lpvtbl->GetObject
                 ? app->lpvtbl->GetObject(app, message.item.c_str(), &object, &conversation.client)
                 : OLE_ERROR_GENERIC;
    // GetObject may have revoked the document. CloseConversations has then sent Closed and removed
    // the conversation, and nothing is left to set up.
    Conversation* kept = Find(connection, message.conversation);
    if (!kept)
        return;
    if (status != OLE_OK || !object || !object->lpvtbl) {
        // The object is still null here, so nothing is released twice; this closes a document made
        // for embedding and lets the server rest if no other container is left.
        EndConversation(connection, message.conversation);
        Reply(connection, message.conversation, message.transaction, status == OLE_OK ? OLE_ERROR_OBJECT : status);
        return;
    }
    kept->object = object;
    if (!kept->link && !message.hostApp.empty() && app->lpvtbl->SetHostNames)
        app->lpvtbl->SetHostNames(app, message.hostApp.c_str(), message.hostObject.c_str());
    // The acceptance goes out before the first data, so the container knows the conversation
    // stands when the data arrives.
    Reply(connection, message.conversation, message.transaction, OLE_OK);
    // An Edit open gets no initial data; its container can ask for some with Request.
    if (message.how != OleOpenHow::Edit)
        SendData(connection, message.conversation, OleDataReason::Initial, 0);
}

// Carries out one request at once. It is reached directly from OleServerReceive, or from
// OleUnblockServer for a request that had waited.
void Serve(int connection, const OleMessage& message)
{
    if (message.kind == OleMessageKind::Open) {
        ServeOpen(connection, message);
        return;
    }
    Conversation* conversation = Find(connection, message.conversation);
    if (!conversation) {
        // Releasing an unknown conversation is ignored, as there is nothing to end; any other
        // request for one gets an error.
        if (message.kind != OleMessageKind::Release)
            Reply(connection, message.conversation, message.transaction, OLE_ERROR_OBJECT);
        return;
    }
    LPOLEOBJECT object = conversation->object;
    DocumentRecord* document = DocumentOf(conversation->document);
    // Release is let through even when the object or document is missing, so that the conversation
    // can still be removed.
    if ((!object || !document || !document->document) && message.kind != OleMessageKind::Release) {
        Reply(connection, message.conversation, message.transaction, OLE_ERROR_OBJECT);
        return;
    }
    OLESTATUS status = OLE_OK;
    switch (message.kind) {
    case OleMessageKind::SetNative: {
        // A link has no native data of its own to replace, so it is refused in the same way as an
        // object without SetData.
        if (conversation->link || !object->lpvtbl->SetData) {
            status = OLE_ERROR_POKE_NATIVE;
            break;
        }
        // The block goes to the program, which frees it.
        HGLOBAL block = OleBlockOf(message.native);
        if (!block) {
            status = OLE_ERROR_MEMORY;
            break;
        }
        status = object->lpvtbl->SetData(object, static_cast<OLECLIPFORMAT>(OleNativeFormat()), block);
        break;
    }
    case OleMessageKind::Request:
        // No Reply follows on success: the Data message carries the transaction and is itself the
        // answer, and SendData replies with the error if rendering fails.
        SendData(connection, message.conversation, OleDataReason::Requested, message.transaction);
        return;
    case OleMessageKind::DoVerb:
        status = object->lpvtbl->DoVerb ? object->lpvtbl->DoVerb(object, message.verb, message.show, message.takeFocus)
                                        : OLE_ERROR_DOVERB;
        break;
    case OleMessageKind::HostNames:
        // Without a SetHostNames method the names are dropped and the status stays OLE_OK.
        if (document && document->document->lpvtbl->SetHostNames)
            status = document->document->lpvtbl->SetHostNames(document->document, message.hostApp.c_str(),
                                                               message.hostObject.c_str());
        break;
    case OleMessageKind::Release:
        EndConversation(connection, message.conversation);
        return;
    default:
        return;
    }
    // The program may have ended the conversation while handling the request, for instance by
    // revoking the document in DoVerb; no reply is then sent.
    if (Find(connection, message.conversation))
        Reply(connection, message.conversation, message.transaction, status);
}

// Ends every conversation of a document; the containers hear it closed.
void CloseConversations(LHSERVERDOC handle)
{
    // The keys are gathered first, because releasing an object runs program code that may change
    // the list during a walk. Each key is looked up again before use.
    std::vector<std::pair<int, uint32_t>> ending;
    for (const Conversation& conversation : State().conversations) {
        if (conversation.document == handle)
            ending.emplace_back(conversation.connection, conversation.id);
    }
    for (const auto& entry : ending) {
        int connection = entry.first;
        uint32_t id = entry.second;
        Conversation* conversation = Find(connection, id);
        if (!conversation)
            continue;
        LPOLEOBJECT object = conversation->object;
        OleMessage closed;
        closed.kind = OleMessageKind::Closed;
        closed.conversation = id;
        OleLinkSend(connection, closed);
        // The container has been told by now; removing the entry before Release keeps late news
        // from the object from following the Closed message.
        State().conversations.remove_if(
            [connection, id](const Conversation& c) { return c.connection == connection && c.id == id; });
        if (object && object->lpvtbl && object->lpvtbl->Release)
            object->lpvtbl->Release(object);
    }
}

} // namespace

void OleServerReceive(int connection, const OleMessage& message)
{
    // Stays 0 when the class or conversation is unknown. Such a request is never queued but goes
    // straight to Serve, which answers it with the error.
    LHSERVER handle = 0;
    if (message.kind == OleMessageKind::Open) {
        handle = ServerOfClass(message.className);
    } else if (Conversation* conversation = Find(connection, message.conversation)) {
        if (DocumentRecord* document = DocumentOf(conversation->document))
            handle = document->server;
    }
    ServerRecord* server = ServerOf(handle);
    if (server && server->blocked) {
        if (server->queued.size() >= kMaxQueued) {
            Reply(connection, message.conversation, message.transaction, OLE_ERROR_SERVER_BLOCKED);
            return;
        }
        // The message is copied, since it must outlive this call and wait for OleUnblockServer.
        server->queued.emplace_back(connection, message);
        return;
    }
    Serve(connection, message);
}

void OleServerConnectionClosed(int connection)
{
    // Ids are collected before any conversation ends, because EndConversation removes entries from
    // the list being walked.
    std::vector<uint32_t> ending;
    for (const Conversation& conversation : State().conversations) {
        if (conversation.connection == connection)
            ending.push_back(conversation.id);
    }
    for (uint32_t id : ending)
        EndConversation(connection, id);
    for (auto& [handle, server] : State().servers) {
        // Waiting requests of the closed connection are dropped from every server, so that they
        // neither take up room nor get served later.
        std::erase_if(server.queued, [connection](const auto& queued) { return queued.first == connection; });
    }
}

OLESTATUS OleRegisterServer(LPCSTR className, LPOLESERVER server, LHSERVER* handle, HINSTANCE, OLE_SERVER_USE)
{
    if (!handle)
        return OLE_ERROR_ADDRESS;
    *handle = 0;
    if (!server || !server->lpvtbl)
        return OLE_ERROR_ADDRESS;
    // Counting stops at kOleMaxName + 1, so a name of exactly kOleMaxName characters passes and a
    // longer one is refused without being read to its end.
    if (!className || !*className || strnlen(className, kOleMaxName + 1) > kOleMaxName)
        return OLE_ERROR_CLASS;
    if (ServerOfClass(className))
        return OLE_ERROR_ALREADY_REGISTERED;
    ServerState& state = State();
    LHSERVER made = state.nextServer++;
    ServerRecord& record = state.servers[made];
    record.className = className;
    record.server = server;
    // The record is already in place when listening starts and the class is announced, so a
    // container that answers the announcement finds the server.
    OleLinkListen();
    OleAnnounceClass(className);
    *handle = made;
    return OLE_OK;
}

OLESTATUS OleRevokeServer(LHSERVER handle)
{
    ServerRecord* server = ServerOf(handle);
    if (!server)
        return OLE_ERROR_HANDLE;
    // Handles are copied out because each pass of the loop below erases a document from the map.
    std::vector<LHSERVERDOC> documents;
    for (const auto& [known, document] : State().documents) {
        if (document.server == handle)
            documents.push_back(known);
    }
    for (LHSERVERDOC document : documents) {
        CloseConversations(document);
        ReleaseDocument(document);
    }
    // Releasing the documents runs program code that may have revoked this server already; the
    // work is then done.
    server = ServerOf(handle);
    if (!server)
        return OLE_OK;
    LPOLESERVER app = server->server;
    // The class name lives in the record, so it is withdrawn before the erase. Requests still
    // queued vanish with the record.
    OleWithdrawClass(server->className);
    State().servers.erase(handle);
    if (app && app->lpvtbl && app->lpvtbl->Release)
        app->lpvtbl->Release(app);
    return OLE_OK;
}

OLESTATUS OleBlockServer(LHSERVER handle)
{
    ServerRecord* server = ServerOf(handle);
    if (!server)
        return OLE_ERROR_HANDLE;
    server->blocked = true;
    return OLE_OK;
}

// Serves one waiting request per call. With three queued, the first two calls set *more to TRUE
// and leave the server blocked; the third sets FALSE, unblocks it and serves the last one.
OLESTATUS OleUnblockServer(LHSERVER handle, BOOL* more)
{
    ServerRecord* server = ServerOf(handle);
    if (!server)
        return OLE_ERROR_HANDLE;
    if (!more)
        return OLE_ERROR_ADDRESS;
    *more = FALSE;
    if (server->queued.empty()) {
        server->blocked = false;
        return OLE_OK;
    }
    // Connection and message are copied out, so they survive the pop and whatever the program does
    // to the server while the request is served.
    auto [connection, message] = server->queued.front();
    server->queued.pop_front();
    *more = server->queued.empty() ? FALSE : TRUE;
    // The block lasts until the queue is empty; otherwise a new request would overtake those still
    // waiting. It is lifted before the last one is served, so the program may block again from
    // within it.
    if (!*more)
        server->blocked = false;
    if (PeerConnectionOpen(connection))
        Serve(connection, message);
    return OLE_OK;
}

// Registers a document the program opened by itself. It is not marked for embedding, so later Link
// and Open requests find it by name.
OLESTATUS OleRegisterServerDoc(LHSERVER server, LPCSTR name, LPOLESERVERDOC document, LHSERVERDOC* handle)
{
    if (!handle)
        return OLE_ERROR_ADDRESS;
    *handle = 0;
    if (!ServerOf(server))
        return OLE_ERROR_HANDLE;
    if (!document || !document->lpvtbl)
        return OLE_ERROR_ADDRESS;
    if (!name || !*name || strnlen(name, kOleMaxName + 1) > kOleMaxName)
        return OLE_ERROR_NAME;
    LHSERVERDOC made = State().nextDocument++;
    DocumentRecord& record = State().documents[made];
    record.server = server;
    record.document = document;
    record.name = name;
    OleAnnounceDocument(record.name);
    record.announced = true;
    *handle = made;
    return OLE_OK;
}

OLESTATUS OleRevokeServerDoc(LHSERVERDOC handle)
{
    DocumentRecord* document = DocumentOf(handle);
    if (!document)
        return OLE_ERROR_HANDLE;
    // Kept aside because ReleaseDocument erases the record, and the server can rest only after the
    // conversations and the document are gone.
    LHSERVER server = document->server;
    CloseConversations(handle);
    ReleaseDocument(handle);
    ServerMayRest(server);
    return OLE_OK;
}

OLESTATUS OleRenameServerDoc(LHSERVERDOC handle, LPCSTR name)
{
    DocumentRecord* document = DocumentOf(handle);
    if (!document)
        return OLE_ERROR_HANDLE;
    if (!name || !*name || strnlen(name, kOleMaxName + 1) > kOleMaxName)
        return OLE_ERROR_NAME;
    // The old name must be withdrawn before it is overwritten on the next lines.
    if (document->announced)
        OleWithdrawDocument(document->name);
    document->name = name;
    // With a name of its own the document can be found by links, and it is no longer closed when
    // its last conversation ends.
    document->forEmbedding = false;
    OleAnnounceDocument(document->name);
    document->announced = true;
    for (const Conversation& conversation : State().conversations) {
        // Only links are told, since they refer to the document by name; an embedded object's
        // container gets no message.
        if (conversation.document != handle || !conversation.link)
            continue;
        OleMessage renamed;
        renamed.kind = OleMessageKind::Renamed;
        renamed.conversation = conversation.id;
        renamed.document = name;
        OleLinkSend(conversation.connection, renamed);
    }
    return OLE_OK;
}

OLESTATUS OleSavedServerDoc(LHSERVERDOC handle)
{
    if (!DocumentOf(handle))
        return OLE_ERROR_HANDLE;
    // SendData asks the program to render, which may end conversations, so the list is not walked
    // meanwhile. An entry that has gone by its turn is skipped by the lookup in SendData.
    std::vector<std::pair<int, uint32_t>> told;
    for (const Conversation& conversation : State().conversations) {
        if (conversation.document == handle)
            told.emplace_back(conversation.connection, conversation.id);
    }
    for (auto [connection, id] : told)
        SendData(connection, id, OleDataReason::Saved, 0);
    return OLE_OK;
}
