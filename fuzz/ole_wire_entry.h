// Fuzz entry of what the OLE libraries and the shared clipboard take from
// other processes. The first byte chooses the decoder, the second cuts the
// rest into pieces as a socket might deliver it:
//   0  a byte stream of frames; each frame's payload as an OLE message
//   1  a saved object, read through a stream as OleLoadFromStream reads it,
//      then drawn, measured, its data taken in every format, and deleted
//   2  a published clipboard, each format's data made into this process's
//      data and freed, and a late rendering's request and answer
// Whatever decodes must encode again to what decodes the same; nothing may
// be left behind: every global block and GDI object made is given back.
#pragma once

#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/ole/ole_wire.h"
#include "platform/user/clipboard_share.h"
#include "platform/user/peer_frame.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/ole.h"
#include "win/user_clipboard.h"

namespace fuzz {

inline bool SameMessage(const OleMessage& a, const OleMessage& b)
{
    return EncodeOleMessage(a) == EncodeOleMessage(b);
}

inline void RunFrames(const uint8_t* data, size_t size, size_t piece)
{
    PeerFrameReader reader;
    size_t at = 0;
    while (at < size) {
        size_t n = std::min(piece, size - at);
        reader.Feed(data + at, n);
        at += n;
        PeerFrame frame;
        PeerFrameReader::Result result;
        while ((result = reader.Next(&frame)) == PeerFrameReader::Result::Frame) {
            Check(frame.payload.size() <= kPeerMaxPayload, "frame larger than allowed");
            OleMessage message;
            if (!DecodeOleMessage(frame.payload, &message))
                continue;
            OleMessage again;
            Check(DecodeOleMessage(EncodeOleMessage(message), &again) && SameMessage(message, again),
                  "message does not survive its own coding");
        }
        if (result == PeerFrameReader::Result::Bad)
            return;
        Check(reader.Buffered() <= kPeerFrameHeaderSize + kPeerMaxPayload + piece, "reader holds too much");
    }
}

struct FuzzStream : OLESTREAM {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    size_t piece = 1;

    static DWORD CALLBACK Get(LPOLESTREAM stream, void* buffer, DWORD count)
    {
        auto* self = static_cast<FuzzStream*>(stream);
        DWORD n = static_cast<DWORD>(std::min<size_t>(count, self->size - self->at));
        if (n)
            memcpy(buffer, self->data + self->at, n);
        self->at += n;
        return n;
    }
    static DWORD CALLBACK Put(LPOLESTREAM, const void*, DWORD count) { return count; }
    FuzzStream()
    {
        static OLESTREAMVTBL methods = {Get, Put};
        lpstbl = &methods;
    }
};

struct QuietClient : OLECLIENT {
    static int CALLBACK Heard(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) { return 1; }
    QuietClient()
    {
        static OLECLIENTVTBL methods = {Heard};
        lpvtbl = &methods;
    }
};

inline void RunStoredObject(const uint8_t* data, size_t size)
{
    OleStoredObject stored;
    size_t at = 0;
    auto get = [&](void* buffer, size_t count) {
        if (size - at < count)
            return false;
        memcpy(buffer, data + at, count);
        at += count;
        return true;
    };
    if (DecodeStoredObject(get, &stored)) {
        std::vector<uint8_t> bytes = EncodeStoredObject(stored);
        size_t again = 0;
        OleStoredObject copy;
        auto getAgain = [&](void* buffer, size_t count) {
            if (bytes.size() - again < count)
                return false;
            memcpy(buffer, bytes.data() + again, count);
            again += count;
            return true;
        };
        Check(DecodeStoredObject(getAgain, &copy) && EncodeStoredObject(copy) == bytes && again == bytes.size(),
              "saved object does not survive its own coding");
    }

    UINT objects = GdiObjects();
    {
        NoLeakedBlocks noLeaks;
        LHCLIENTDOC document = 0;
        Check(OleRegisterClientDoc("Fuzz", "FUZZ.DOC", 0, &document) == OLE_OK, "client document");
        FuzzStream stream;
        stream.data = data;
        stream.size = size;
        QuietClient client;
        LPOLEOBJECT object = nullptr;
        if (OleLoadFromStream(&stream, "StdFileEditing", &client, document, "Fuzz", &object) == OLE_OK) {
            HDC dc = CreateCompatibleDC(0);
            HBITMAP bitmap = CreateCompatibleBitmap(dc, 16, 16);
            HGDIOBJ old = SelectObject(dc, bitmap);
            RECT bounds = {0, 0, 16, 16};
            OleDraw(object, dc, &bounds, nullptr, 0);
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
            HANDLE handed = 0;
            for (UINT format : {static_cast<UINT>(CF_METAFILEPICT), static_cast<UINT>(CF_BITMAP),
                                static_cast<UINT>(CF_DIB), RegisterClipboardFormat("Native"),
                                RegisterClipboardFormat("ObjectLink"), RegisterClipboardFormat("OwnerLink")})
                OleGetData(object, static_cast<OLECLIPFORMAT>(format), &handed);
            RECT extents{};
            OleQueryBounds(object, &extents);
            Check(OleDelete(object) == OLE_OK, "object not deleted");
        }
        Check(OleRevokeClientDoc(document) == OLE_OK, "client document left behind");
    }
    Check(GdiObjects() == objects, "GDI objects leaked");
}

inline void RunClipboard(const uint8_t* data, size_t size)
{
    UINT objects = GdiObjects();
    {
        NoLeakedBlocks noLeaks;
        SharedClipboard clipboard;
        if (DecodeSharedClipboard(data, size, &clipboard)) {
            std::vector<uint8_t> again = EncodeSharedClipboard(clipboard);
            SharedClipboard copy;
            Check(DecodeSharedClipboard(again.data(), again.size(), &copy) && EncodeSharedClipboard(copy) == again,
                  "publication does not survive its own coding");
            for (const SharedFormat& format : clipboard.formats) {
                HANDLE made = ClipboardDataFromBytes(format.format, format.kind, format.bytes);
                if (!made)
                    continue;
                if (format.format == CF_BITMAP) {
                    DeleteObject(made);
                } else if (format.format == CF_METAFILEPICT || format.format == CF_DSPMETAFILEPICT) {
                    const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(made));
                    HMETAFILE metafile = pict->hMF;
                    GlobalUnlock(made);
                    DeleteMetaFile(metafile);
                    GlobalFree(made);
                } else {
                    GlobalFree(made);
                }
            }
        }
        std::vector<uint8_t> payload(data, data + size);
        RenderRequest request;
        DecodeRenderRequest(payload, &request);
        uint8_t kind = 0;
        std::vector<uint8_t> bytes;
        DecodeRenderReply(payload, &kind, &bytes);
    }
    Check(GdiObjects() == objects, "GDI objects leaked");
}

inline int RunOleWire(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint8_t which = data[0];
    size_t piece = static_cast<size_t>(data[1]) + 1;
    data += 2;
    size -= 2;
    switch (which % 3) {
    case 0:
        RunFrames(data, size, piece);
        break;
    case 1:
        RunStoredObject(data, size);
        break;
    default:
        RunClipboard(data, size);
        break;
    }
    return 0;
}

} // namespace fuzz
