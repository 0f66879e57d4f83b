// Internal to OLE: the client library's objects and documents, and the
// asynchronous steps of the operations that talk to a server.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/ole/ole_wire.h"
#include "win/ole.h"

struct ClientStep {
    enum class Kind { Connect, SetNative, HostNames, DoVerb, Request, Drop };
    Kind kind = Kind::Connect;
    OleOpenHow how = OleOpenHow::Create;
    UINT verb = 0;
    bool show = false;
    bool takeFocus = false;
};

struct ClientObject : OLEOBJECT {
    uint32_t magic = 0;
    LPOLECLIENT client = nullptr;
    LHCLIENTDOC document = 0;
    std::string name;
    OleStoredType type = OleStoredType::Embedded;
    std::string className;
    std::string linkDocument;  // the link's source (links), or the file an object came from
    std::string item;
    OLEOPT_UPDATE update = oleupdate_always;
    std::vector<uint8_t> native;
    OlePicture picture;
    std::string hostApp;
    std::string hostObject;

    // The conversation with the server, while there is one.
    int connection = -1;
    uint32_t conversation = 0;

    // The asynchronous operation under way.
    std::deque<ClientStep> steps;
    bool busy = false;
    bool synchronous = false;  // still inside the call that started it
    bool launching = false;
    uint32_t waiting = 0;      // the transaction whose answer is awaited
    std::chrono::steady_clock::time_point deadline;
    OLESTATUS releaseError = OLE_OK;

    // Data handed out by OleGetData, freed when replaced or with the object.
    std::map<OLECLIPFORMAT, HANDLE> handed;
    HMETAFILE drawn = 0;  // the presentation as last played
};

// The live object at this address, or null (not ours, or deleted).
ClientObject* ClientObjectOf(LPOLEOBJECT object);
// The live objects now (a copy: callbacks may delete objects).
std::vector<ClientObject*> ClientObjects();
bool ClientDocumentValid(LHCLIENTDOC document);
// Starts the steps: OLE_WAIT_FOR_RELEASE while they run, or the outcome
// when they ended within the call.
OLESTATUS ClientRun(ClientObject* object, std::deque<ClientStep> steps);
// Ends the conversation (the server hears the release).
void ClientDisconnect(ClientObject* object);
// The presentation changed: what was played and handed out goes.
void ClientPictureChanged(ClientObject* object);
