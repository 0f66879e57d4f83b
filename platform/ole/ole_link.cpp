// The OLE channel of the peer link: decoding, and the formats and
// presentation blocks both libraries use.
#include "platform/ole/ole_link.h"

#include <cstring>

#include "platform/user/peer_link.h"
#include "platform/user/wire_bytes.h"
#include "win/gdi_metafile.h"
#include "win/global_memory.h"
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

unsigned short OlePictureToBlock(const OlePicture& picture)
{
    if (picture.bits.empty())
        return 0;
    HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(picture.bits.size()));
    void* p = bits ? GlobalLock(bits) : nullptr;
    if (!p) {
        if (bits)
            GlobalFree(bits);
        return 0;
    }
    memcpy(p, picture.bits.data(), picture.bits.size());
    GlobalUnlock(bits);
    HMETAFILE metafile = SetMetaFileBits(bits);
    if (!metafile) {
        GlobalFree(bits);
        return 0;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
    auto* pict = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
    if (!pict) {
        if (block)
            GlobalFree(block);
        DeleteMetaFile(metafile);
        return 0;
    }
    pict->mm = picture.mm;
    pict->xExt = picture.xExt;
    pict->yExt = picture.yExt;
    pict->hMF = metafile;
    GlobalUnlock(block);
    return block;
}

bool OlePictureFromBlock(unsigned short block, OlePicture* picture)
{
    if (!block || GlobalSize(block) < sizeof(METAFILEPICT))
        return false;
    const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(block));
    if (!pict)
        return false;
    METAFILEPICT copy = *pict;
    GlobalUnlock(block);
    HMETAFILE duplicate = copy.hMF ? CopyMetaFile(copy.hMF, nullptr) : 0;
    HGLOBAL bits = duplicate ? GetMetaFileBits(duplicate) : 0;
    DWORD size = bits ? GlobalSize(bits) : 0;
    const uint8_t* p = size ? static_cast<const uint8_t*>(GlobalLock(bits)) : nullptr;
    if (!p) {
        if (bits)
            GlobalFree(bits);
        return false;
    }
    picture->mm = copy.mm;
    picture->xExt = copy.xExt;
    picture->yExt = copy.yExt;
    picture->bits.assign(p, p + size);
    GlobalUnlock(bits);
    GlobalFree(bits);
    return true;
}
