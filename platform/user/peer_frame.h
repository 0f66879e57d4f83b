// Internal to USER: the frames instances of a session send one another over
// their own sockets. Every frame is a fixed header (magic, protocol version,
// channel, payload length) and the payload; the header's fields are checked
// before any payload byte is kept, so a peer cannot make this side hold more
// than one frame's worth of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kPeerFrameMagic = 0x31504C57;  // "WLP1"
// A frame of another version is refused whole: the protocol is private, and
// both ends come from one build of the platform.
constexpr uint16_t kPeerProtocolVersion = 1;
constexpr uint32_t kPeerMaxPayload = 16u * 1024u * 1024u;
constexpr size_t kPeerFrameHeaderSize = 12;

enum PeerChannel : uint16_t {
    kPeerChannelClipboard = 1,
    kPeerChannelOle = 2,
};

struct PeerFrame {
    uint16_t channel = 0;
    std::vector<uint8_t> payload;
};

// The bytes of one frame, header included.
std::vector<uint8_t> PeerEncodeFrame(uint16_t channel, const uint8_t* payload, size_t size);

// Gathers a byte stream into frames.
class PeerFrameReader {
public:
    enum class Result { NeedMore, Frame, Bad };
    void Feed(const uint8_t* data, size_t size);
    // The next whole frame; Bad (for good: the stream cannot be trusted past
    // it) for a wrong magic, version, channel or length.
    Result Next(PeerFrame* frame);
    size_t Buffered() const { return buffer_.size() - start_; }

private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    bool bad_ = false;
};
