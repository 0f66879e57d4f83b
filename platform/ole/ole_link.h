// Internal to OLE: the one handler of the OLE channel, which hands each
// message to the server side (requests) or to the client side (answers and
// news), and tells both when a connection closes.
#pragma once

#include <vector>

#include "platform/ole/ole_wire.h"
#include "win/types.h"

void OleLinkListen();
bool OleLinkSend(int connection, const OleMessage& message);

// Each side's part.
void OleServerReceive(int connection, const OleMessage& message);
void OleServerConnectionClosed(int connection);
void OleClientReceive(int connection, const OleMessage& message);
void OleClientConnectionClosed(int connection);
void OleClientTick();

// A shareable global block of the bytes, as data handed to another program
// must be; 0 when there are none or no memory.
HGLOBAL OleBlockOf(const std::vector<uint8_t>& bytes);
// The bytes of a global block; false when it is none or empty.
bool OleBlockBytes(HANDLE block, std::vector<uint8_t>* bytes);

// The registered formats of the libraries.
unsigned OleNativeFormat();
unsigned OleOwnerLinkFormat();
unsigned OleObjectLinkFormat();

