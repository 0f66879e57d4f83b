// The frame header and the reader that cuts a byte stream into frames.
#include "platform/user/peer_frame.h"

#include <cstring>

namespace {

void PutU16(std::vector<uint8_t>* out, uint16_t value)
{
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>* out, uint32_t value)
{
    PutU16(out, static_cast<uint16_t>(value));
    PutU16(out, static_cast<uint16_t>(value >> 16));
}

uint16_t U16At(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32At(const uint8_t* p)
{
    return U16At(p) | static_cast<uint32_t>(U16At(p + 2)) << 16;
}

bool KnownChannel(uint16_t channel)
{
    return channel == kPeerChannelClipboard || channel == kPeerChannelOle;
}

} // namespace

std::vector<uint8_t> PeerEncodeFrame(uint16_t channel, const uint8_t* payload, size_t size)
{
    std::vector<uint8_t> frame;
    frame.reserve(kPeerFrameHeaderSize + size);
    PutU32(&frame, kPeerFrameMagic);
    PutU16(&frame, kPeerProtocolVersion);
    PutU16(&frame, channel);
    PutU32(&frame, static_cast<uint32_t>(size));
    if (size)
        frame.insert(frame.end(), payload, payload + size);
    return frame;
}

void PeerFrameReader::Feed(const uint8_t* data, size_t size)
{
    if (bad_ || size == 0)
        return;
    // What was used is dropped before more comes, so the buffer holds at
    // most one frame and what arrived with it.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

PeerFrameReader::Result PeerFrameReader::Next(PeerFrame* frame)
{
    if (bad_)
        return Result::Bad;
    size_t available = buffer_.size() - start_;
    if (available < kPeerFrameHeaderSize)
        return Result::NeedMore;
    const uint8_t* header = buffer_.data() + start_;
    uint32_t length = U32At(header + 8);
    if (U32At(header) != kPeerFrameMagic || U16At(header + 4) != kPeerProtocolVersion ||
        !KnownChannel(U16At(header + 6)) || length > kPeerMaxPayload) {
        bad_ = true;
        buffer_.clear();
        start_ = 0;
        return Result::Bad;
    }
    if (available - kPeerFrameHeaderSize < length)
        return Result::NeedMore;
    frame->channel = U16At(header + 6);
    const uint8_t* body = header + kPeerFrameHeaderSize;
    frame->payload.assign(body, body + length);
    start_ += kPeerFrameHeaderSize + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Result::Frame;
}
