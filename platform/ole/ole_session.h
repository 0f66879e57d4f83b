// Internal to OLE: where in the session a server is found. A registered
// server announces its class, and each registered document its name, in the
// session's folder; the client finds the instance that serves them there, or
// starts the class's server from the registration database.
#pragma once

#include <cstdint>
#include <string>

void OleAnnounceClass(const std::string& className);
void OleWithdrawClass(const std::string& className);
void OleAnnounceDocument(const std::string& name);
void OleWithdrawDocument(const std::string& name);
// The running instance that announced it; 0 when none does.
uint32_t OleFindClassServer(const std::string& className);
uint32_t OleFindDocumentServer(const std::string& name);

// Whether the registration database names a server for the class.
bool OleClassRegistered(const std::string& className);
// The class the registration database gives files of this extension; empty when none.
std::string OleClassOfFile(const std::string& path);
// Starts the class's server for embedding (with a document to open when
// `document` is not empty); false when it cannot be started.
bool OleLaunchServer(const std::string& className, const std::string& document);
// Collects servers this instance started that have ended.
void OleReapServers();
