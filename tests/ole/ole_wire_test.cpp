// What comes from another process is taken whole or refused whole: OLE
// messages and frames cut anywhere or lying about their fields.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ole/ole_wire.h"
#include "platform/user/peer_frame.h"

namespace {

std::vector<uint8_t> Metafile()
{
    // Header (9 words), SetWindowExt, end of file.
    const uint16_t words[] = {1, 9, 0x300, 17, 0, 0, 0, 5, 0, 0, 5, 0, 0x020C, 100, 100, 3, 0};
    std::vector<uint8_t> bytes(sizeof(words));
    memcpy(bytes.data(), words, sizeof(words));
    return bytes;
}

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
        EXPECT_EQ(EncodeOleMessage(decoded), bytes);
        for (size_t size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(DecodeOleMessage(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size), &decoded));
        bytes.push_back(0);
        EXPECT_FALSE(DecodeOleMessage(bytes, &decoded));  // nothing may trail
    }
}

TEST(OleWire, MessagesWithImpossibleFieldsAreRefused)
{
    std::vector<uint8_t> data = EncodeOleMessage(DataMessage());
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
    for (size_t piece : {1u, 5u, 12u, 1000u}) {
        PeerFrameReader reader;
        int frames = 0;
        for (size_t at = 0; at < two.size(); at += piece) {
            reader.Feed(two.data() + at, std::min(piece, two.size() - at));
            PeerFrame frame;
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
    reader.Feed(stream.data(), stream.size());
    EXPECT_EQ(reader.Next(&frame), PeerFrameReader::Result::Bad);
    EXPECT_EQ(reader.Buffered(), 0u);
}

} // namespace
