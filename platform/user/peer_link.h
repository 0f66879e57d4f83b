// Internal to the platform: each instance's own endpoint in its session, so
// that any instance can reach any other by its process id (the shared
// clipboard, OLE conversations). Connections carry frames (peer_frame.h) both
// ways; what arrives is handed to the handler of its channel while the
// message loop runs. Every wait here has a deadline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/peer_frame.h"

// The folder of the session's endpoints and announcements; empty when this
// instance is in no session.
const std::string& PeerSessionFolder();
uint32_t PeerSelf();

void PeerLinkStart();
void PeerLinkStop();

// A descriptor that becomes readable when anything arrives for this
// instance (endpoints, connections, the wake-up timer); -1 without a session.
int PeerWaitDescriptor();
void PeerLinkAddWatched(int fd);
void PeerLinkRemoveWatched(int fd);

using PeerFrameHandler = void (*)(int connection, const std::vector<uint8_t>& payload);
using PeerClosedHandler = void (*)(int connection);
using PeerTickHandler = void (*)();
void PeerSetChannelHandler(uint16_t channel, PeerFrameHandler frame, PeerClosedHandler closed);
// Called each time the link is served, and when the wake-up time is reached.
void PeerAddTickHandler(PeerTickHandler tick);
// The waiting message loop wakes by then at the latest.
void PeerWakeAfter(int milliseconds);

// A new connection to the instance `pid`, or -1 (none there, or no session).
int PeerConnect(uint32_t pid);
// The instance at the other end of a connection; 0 when not known.
uint32_t PeerOf(int connection);
bool PeerAlive(uint32_t pid);
// Sends one frame within a deadline; false (and the connection is closed,
// its handler told) when it could not be written.
bool PeerSend(int connection, uint16_t channel, const std::vector<uint8_t>& payload);
void PeerClose(int connection);
bool PeerConnectionOpen(int connection);

// Asks `pid` on a connection of its own and waits for the first frame back,
// at most `milliseconds`. Frames for this instance's other connections wait.
bool PeerTransact(uint32_t pid, uint16_t channel, const std::vector<uint8_t>& request,
                  std::vector<uint8_t>* reply, int milliseconds);

// Accepts, reads and dispatches what has arrived; runs the tick handlers.
void PeerServe();
