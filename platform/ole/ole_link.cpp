// The OLE channel of the peer link: decoding, and the formats both
// libraries use.
#include "platform/ole/ole_link.h"

#include <cstring>

#include "platform/user/peer_link.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"

namespace {

// A message that does not decode ends the connection: nothing after it on
// that stream can be trusted.
void Receive(int connection, const std::vector<uint8_t>& payload)
{
    OleMessage message;
    if (!DecodeOleMessage(payload, &message)) {
        // Both sides are told here so that their objects let go of the connection along with the
        // stream.
        PeerClose(connection);
        OleServerConnectionClosed(connection);
        OleClientConnectionClosed(connection);
        return;
    }
    // The message kind alone decides the side: values below 20 are requests for the server, the
    // others answers and news for the client.
    if (static_cast<uint8_t>(message.kind) < 20)
        OleServerReceive(connection, message);
    else
        OleClientReceive(connection, message);
}

void Closed(int connection)
{
    OleServerConnectionClosed(connection);
    OleClientConnectionClosed(connection);
}

} // namespace

// Installs the decoder, the close handler and the client's tick. Connect calls it before looking
// for a server.
void OleLinkListen()
{
    PeerSetChannelHandler(kPeerChannelOle, Receive, Closed);
    PeerAddTickHandler(OleClientTick);
}

bool OleLinkSend(int connection, const OleMessage& message)
{
    return PeerSend(connection, kPeerChannelOle, EncodeOleMessage(message));
}

// The caller owns the returned block and must free it or pass it on.
HGLOBAL OleBlockOf(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(bytes.size()));
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

bool OleBlockBytes(HANDLE block, std::vector<uint8_t>* bytes)
{
    // A null handle or an empty block gives size 0, is never locked, and leaves the output
    // untouched.
    DWORD size = block ? GlobalSize(block) : 0;
    const uint8_t* p = size ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p)
        return false;
    bytes->assign(p, p + size);
    GlobalUnlock(block);
    return true;
}

unsigned OleNativeFormat()
{
    // Registering a name again returns the same number, so nothing needs to be kept between calls.
    return RegisterClipboardFormat("Native");
}

unsigned OleOwnerLinkFormat()
{
    return RegisterClipboardFormat("OwnerLink");
}

unsigned OleObjectLinkFormat()
{
    return RegisterClipboardFormat("ObjectLink");
}
