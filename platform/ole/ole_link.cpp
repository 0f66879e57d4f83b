// The OLE channel of the peer link: decoding, and the formats both
// libraries use.
#include "platform/ole/ole_link.h"

#include "platform/user/peer_link.h"
#include "win/user_clipboard.h"

namespace {

// A message that does not decode ends the connection: nothing after it on
// that stream can be trusted.
void Receive(int connection, const std::vector<uint8_t>& payload)
{
    OleMessage message;
    if (!DecodeOleMessage(payload, &message)) {
        PeerClose(connection);
        OleServerConnectionClosed(connection);
        OleClientConnectionClosed(connection);
        return;
    }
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

void OleLinkListen()
{
    PeerSetChannelHandler(kPeerChannelOle, Receive, Closed);
    PeerAddTickHandler(OleClientTick);
}

bool OleLinkSend(int connection, const OleMessage& message)
{
    return PeerSend(connection, kPeerChannelOle, EncodeOleMessage(message));
}

unsigned OleNativeFormat()
{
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
