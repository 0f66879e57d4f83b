// What comes from another process is taken whole or refused whole: OLE
// messages, frames cut anywhere, saved objects with lying lengths, and
// streams that end early, which OleLoadFromStream answers with its error.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ole/ole_wire.h"
#include "platform/user/peer_frame.h"
#include "win/ole.h"

namespace {

// Builds valid messages, frames and stored objects, then cuts or alters their bytes and expects
// the decoders to refuse them. Each test first takes the undamaged form, or starts from one that
// another test decodes, so a refusal can be put down to the damage. Metafile supplies the picture
// bytes for both DataMessage and the stored link. The offsets in the tables of damage depend on
// the exact field values chosen here, so a change to a string or to the native data moves them.
// BytesStream and Client are the smallest callbacks OleLoadFromStream can be given.
std::vector<uint8_t> Metafile()
{
    // Header (9 words), SetWindowExt, end of file.
    const uint16_t words[] = {1, 9, 0x300, 17, 0, 0, 0, 5, 0, 0, 5, 0, 0x020C, 100, 100, 3, 0};
    std::vector<uint8_t> bytes(sizeof(words));
    memcpy(bytes.data(), words, sizeof(words));
    return bytes;
}

// Filled so that both optional parts, native data and picture, are present in the encoding. The
// four native bytes fix where everything after them lies.
OleMessage DataMessage()
{
    OleMessage message;
    message.kind = OleMessageKind::Data;
    message.conversation = 7;
    message.reason = OleDataReason::Changed;
    message.hasNative = true;
    message.native = {1, 2, 3, 4};
    message.hasPicture = true;
    message.picture = {8, 2540, 1270, Metafile()};
    return message;
}

TEST(OleWire, MessagesSurviveTheirCodingAndEveryCutIsRefused)
{
    OleMessage open;
    open.kind = OleMessageKind::Open;
    open.conversation = 3;
    open.transaction = 9;
    open.how = OleOpenHow::Link;
    open.className = "TestShape";
    open.document = "C:\\SOURCE.TSH";
    open.item = "square";
    for (const OleMessage& message : {open, DataMessage()}) {
        std::vector<uint8_t> bytes = EncodeOleMessage(message);
        OleMessage decoded;
        ASSERT_TRUE(DecodeOleMessage(bytes, &decoded));
        // Comparing the encodings covers the whole message at once: a field lost in decoding would
        // make the second encoding differ.
        EXPECT_EQ(EncodeOleMessage(decoded), bytes);
        // Every proper prefix is tried, from no bytes to all but the last, so each field is cut at
        // least once.
        for (size_t size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(DecodeOleMessage(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size), &decoded));
        bytes.push_back(0);
        EXPECT_FALSE(DecodeOleMessage(bytes, &decoded));  // nothing may trail
    }
}

TEST(OleWire, MessagesWithImpossibleFieldsAreRefused)
{
    std::vector<uint8_t> data = EncodeOleMessage(DataMessage());
    // Offsets count from the start of the encoded DataMessage. The native length occupies bytes 11
    // to 14, low byte first, so 0x7F at 14 turns a length of 4 into 2,130,706,436.
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"unknown kind", 0, 99},
        {"no conversation", 1, 0},
        {"reason past the last", 9, 9},
        {"native flag neither 0 nor 1", 10, 2},
        {"native longer than the message", 14, 0x7F},
        {"picture in a mapping mode that is none", 20, 40},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = data;
        damaged[c.offset] = c.value;
        // The conversation is four bytes long and is refused only when all of them are zero, so
        // the other three are cleared too.
        if (c.offset == 1)
            damaged[2] = damaged[3] = damaged[4] = 0;
        OleMessage decoded;
        EXPECT_FALSE(DecodeOleMessage(damaged, &decoded)) << c.what;
    }
}

TEST(OleWire, FrameReaderTakesFramesInAnyPiecesAndStopsForGoodAtABadHeader)
{
    std::vector<uint8_t> payload = EncodeOleMessage(DataMessage());
    std::vector<uint8_t> stream = PeerEncodeFrame(kPeerChannelOle, payload.data(), payload.size());
    std::vector<uint8_t> two = stream;
    two.insert(two.end(), stream.begin(), stream.end());
    // The length field lies in bytes 8 to 11, so pieces of 1 and 5 split it between feeds, while
    // 1000 hands over both frames at once.
    for (size_t piece : {1u, 5u, 12u, 1000u}) {
        PeerFrameReader reader;
        int frames = 0;
        for (size_t at = 0; at < two.size(); at += piece) {
            reader.Feed(two.data() + at, std::min(piece, two.size() - at));
            PeerFrame frame;
            // One feed can complete more than one frame, so the reader is emptied before the next
            // piece is given to it.
            while (reader.Next(&frame) == PeerFrameReader::Result::Frame) {
                EXPECT_EQ(frame.payload, payload);
                ++frames;
            }
        }
        EXPECT_EQ(frames, 2) << piece;
    }
    std::vector<uint8_t> lying = stream;
    lying[8] = lying[9] = lying[10] = lying[11] = 0xFF;  // a length past the limit
    PeerFrameReader reader;
    reader.Feed(lying.data(), lying.size());
    PeerFrame frame;
    EXPECT_EQ(reader.Next(&frame), PeerFrameReader::Result::Bad);
    // A sound frame after the bad header changes nothing: the reader answers Bad again and holds
    // no bytes, so a new stream needs a new reader.
    reader.Feed(stream.data(), stream.size());
    EXPECT_EQ(reader.Next(&frame), PeerFrameReader::Result::Bad);
    EXPECT_EQ(reader.Buffered(), 0u);
}

struct BytesStream : OLESTREAM {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    static DWORD CALLBACK Get(LPOLESTREAM stream, void* buffer, DWORD count)
    {
        auto* self = static_cast<BytesStream*>(stream);
        // The count is limited to what is left, and a short count tells the loader that the stream
        // has ended. As the position never passes the size, the subtraction cannot wrap.
        DWORD n = static_cast<DWORD>(std::min<size_t>(count, self->bytes.size() - self->at));
        if (n)
            memcpy(buffer, self->bytes.data() + self->at, n);
        self->at += n;
        return n;
    }
    // Reports success and stores nothing, since these tests only load.
    static DWORD CALLBACK Put(LPOLESTREAM, const void*, DWORD count) { return count; }
    explicit BytesStream(std::vector<uint8_t> data) : bytes(std::move(data))
    {
        // The table is static because the stream keeps only a pointer to it.
        static OLESTREAMVTBL methods = {Get, Put};
        lpstbl = &methods;
    }
};

struct Client : OLECLIENT {
    static int CALLBACK Heard(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) { return 1; }
    Client()
    {
        static OLECLIENTVTBL methods = {Heard};
        lpvtbl = &methods;
    }
};

TEST(OleWire, DamagedStreamsAreRefusedWithTheStreamError)
{
    OleStoredObject stored;
    stored.type = OleStoredType::Link;
    stored.className = "TestShape";
    stored.document = "C:\\SOURCE.TSH";
    stored.item = "square";
    stored.update = 2;
    stored.picture = {8, 2540, 2540, Metafile()};
    std::vector<uint8_t> bytes = EncodeStoredObject(stored);

    LHCLIENTDOC document = 0;
    ASSERT_EQ(OleRegisterClientDoc("Container", "STREAMS.DOC", 0, &document), OLE_OK);
    Client client;
    LPOLEOBJECT object = nullptr;
    BytesStream whole(bytes);
    ASSERT_EQ(OleLoadFromStream(&whole, "StdFileEditing", &client, document, "Whole", &object), OLE_OK);
    // Preset to another option, so the check below fails if the call leaves it untouched. The
    // stored update value 2 comes back as oleupdate_oncall.
    OLEOPT_UPDATE option = oleupdate_always;
    EXPECT_EQ(OleGetLinkUpdateOptions(object, &option), OLE_OK);
    EXPECT_EQ(option, oleupdate_oncall);
    EXPECT_EQ(OleDelete(object), OLE_OK);

    for (size_t size = 0; size < bytes.size(); ++size) {
        BytesStream cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
        EXPECT_EQ(OleLoadFromStream(&cut, "StdFileEditing", &client, document, "Cut", &object), OLE_ERROR_STREAM)
            << size;
        // The variable still holds the deleted object on the first pass, so this shows that a
        // refused load sets it to null.
        EXPECT_EQ(object, nullptr);
    }
    // Strings are stored as a two-byte length and their characters, beginning at offset 8. The
    // class name takes 11 bytes, the document 15 and the item 8, which puts the update option at
    // 42. Setting byte 9 to 0x7F makes the class name's length 0x7F09, or 32521.
    struct Lie {
        const char* what;
        size_t offset;
        uint8_t value;
    } lies[] = {
        {"another magic", 0, 'X'},
        {"another version", 4, 9},
        {"a type that is none", 6, 9},
        {"a class name past the limit", 9, 0x7F},
        {"an update option that is none", 8 + 11 + 15 + 8, 7},
    };
    for (const Lie& lie : lies) {
        std::vector<uint8_t> damaged = bytes;
        damaged[lie.offset] = lie.value;
        BytesStream stream(damaged);
        EXPECT_EQ(OleLoadFromStream(&stream, "StdFileEditing", &client, document, "Lie", &object), OLE_ERROR_STREAM)
            << lie.what;
    }
    EXPECT_EQ(OleRevokeClientDoc(document), OLE_OK);
}

} // namespace
