// The coding of the OLE libraries' messages and of saved objects.
#include "platform/ole/ole_wire.h"

#include <cstring>

#include "platform/gdi/dib.h"
#include "platform/user/wire_bytes.h"

namespace {

constexpr uint32_t kStreamMagic = 0x534F5057;  // "WPOS"
// Version 2 names the picture's format; version 1 held metafiles only.
constexpr uint16_t kStreamVersion = 2;
constexpr uint16_t kMaxStatus = 1000;

void PutPicture(WireWriter* out, const OlePicture& picture)
{
    out->I16(picture.mm);
    out->I16(picture.xExt);
    out->I16(picture.yExt);
    out->Bytes(picture.bits);
}

bool GetPicture(WireReader* in, uint16_t format, OlePicture* picture)
{
    picture->format = format;
    picture->mm = in->I16();
    picture->xExt = in->I16();
    picture->yExt = in->I16();
    picture->bits = in->Bytes(kOleMaxData);
    return in->ok() && OlePictureValid(*picture);
}

// A message's picture flag: 0 for none, else the picture's format. A
// metafile keeps the 1 it had before bitmaps could travel.
uint8_t PictureTag(const OlePicture& picture)
{
    switch (picture.format) {
    case kOlePictureBitmap:
        return 2;
    case kOlePictureDib:
        return 3;
    default:
        return 1;
    }
}

uint16_t FormatOfTag(uint8_t tag)
{
    const uint16_t formats[] = {0, kOlePictureMetafile, kOlePictureBitmap, kOlePictureDib};
    return tag < 4 ? formats[tag] : 0;
}

bool DibFills(const std::vector<uint8_t>& bits)
{
    DibLayout layout;
    return DibReadLayout(bits.data(), bits.size(), kDibRgbColours, &layout) && layout.PackedSize() == bits.size();
}

bool KnownKind(uint8_t kind)
{
    return (kind >= 1 && kind <= 6) || (kind >= 20 && kind <= 23);
}

} // namespace

bool OlePictureValid(const OlePicture& picture)
{
    switch (picture.format) {
    case kOlePictureMetafile:
        return picture.mm >= 0 && picture.mm <= 8 && (picture.bits.empty() || picture.bits.size() >= 18);
    case kOlePictureBitmap:
    case kOlePictureDib:
        return picture.mm == 0 && picture.xExt == 0 && picture.yExt == 0 &&
               (picture.bits.empty() || DibFills(picture.bits));
    default:
        return false;
    }
}

std::vector<uint8_t> EncodeOleMessage(const OleMessage& message)
{
    WireWriter out;
    out.U8(static_cast<uint8_t>(message.kind));
    out.U32(message.conversation);
    out.U32(message.transaction);
    switch (message.kind) {
    case OleMessageKind::Open:
        out.U8(static_cast<uint8_t>(message.how));
        out.Text(message.className);
        out.Text(message.document);
        out.Text(message.item);
        out.Text(message.hostApp);
        out.Text(message.hostObject);
        break;
    case OleMessageKind::SetNative:
        out.Bytes(message.native);
        break;
    case OleMessageKind::DoVerb:
        out.U16(message.verb);
        out.U8(message.show ? 1 : 0);
        out.U8(message.takeFocus ? 1 : 0);
        break;
    case OleMessageKind::HostNames:
        out.Text(message.hostApp);
        out.Text(message.hostObject);
        break;
    case OleMessageKind::Reply:
        out.U16(message.status);
        break;
    case OleMessageKind::Data:
        out.U8(static_cast<uint8_t>(message.reason));
        out.U8(message.hasNative ? 1 : 0);
        if (message.hasNative)
            out.Bytes(message.native);
        out.U8(message.hasPicture ? PictureTag(message.picture) : 0);
        if (message.hasPicture)
            PutPicture(&out, message.picture);
        break;
    case OleMessageKind::Renamed:
        out.Text(message.document);
        break;
    case OleMessageKind::Request:
    case OleMessageKind::Release:
    case OleMessageKind::Closed:
        break;
    }
    return std::move(out.bytes());
}

bool DecodeOleMessage(const std::vector<uint8_t>& payload, OleMessage* message)
{
    WireReader in(payload);
    uint8_t kind = in.U8();
    if (!in.ok() || !KnownKind(kind))
        return false;
    OleMessage decoded;
    decoded.kind = static_cast<OleMessageKind>(kind);
    decoded.conversation = in.U32();
    decoded.transaction = in.U32();
    if (decoded.conversation == 0)
        return false;
    switch (decoded.kind) {
    case OleMessageKind::Open: {
        uint8_t how = in.U8();
        if (how < 1 || how > 4)
            return false;
        decoded.how = static_cast<OleOpenHow>(how);
        decoded.className = in.Text(kOleMaxName);
        decoded.document = in.Text(kOleMaxName);
        decoded.item = in.Text(kOleMaxName);
        decoded.hostApp = in.Text(kOleMaxName);
        decoded.hostObject = in.Text(kOleMaxName);
        if (decoded.className.empty())
            return false;
        break;
    }
    case OleMessageKind::SetNative:
        decoded.native = in.Bytes(kOleMaxData);
        decoded.hasNative = true;
        break;
    case OleMessageKind::DoVerb: {
        decoded.verb = in.U16();
        uint8_t show = in.U8();
        uint8_t focus = in.U8();
        if (show > 1 || focus > 1)
            return false;
        decoded.show = show == 1;
        decoded.takeFocus = focus == 1;
        break;
    }
    case OleMessageKind::HostNames:
        decoded.hostApp = in.Text(kOleMaxName);
        decoded.hostObject = in.Text(kOleMaxName);
        break;
    case OleMessageKind::Reply:
        decoded.status = in.U16();
        if (decoded.status > kMaxStatus)
            return false;
        break;
    case OleMessageKind::Data: {
        uint8_t reason = in.U8();
        if (reason > static_cast<uint8_t>(OleDataReason::Requested))
            return false;
        decoded.reason = static_cast<OleDataReason>(reason);
        uint8_t hasNative = in.U8();
        if (hasNative > 1)
            return false;
        decoded.hasNative = hasNative == 1;
        if (decoded.hasNative)
            decoded.native = in.Bytes(kOleMaxData);
        uint8_t tag = in.U8();
        if (tag > 3)
            return false;
        decoded.hasPicture = tag != 0;
        if (decoded.hasPicture && !GetPicture(&in, FormatOfTag(tag), &decoded.picture))
            return false;
        break;
    }
    case OleMessageKind::Renamed:
        decoded.document = in.Text(kOleMaxName);
        if (decoded.document.empty())
            return false;
        break;
    case OleMessageKind::Request:
    case OleMessageKind::Release:
    case OleMessageKind::Closed:
        break;
    }
    if (!in.AtEnd())
        return false;
    *message = std::move(decoded);
    return true;
}

std::vector<uint8_t> EncodeStoredObject(const OleStoredObject& object)
{
    WireWriter out;
    out.U32(kStreamMagic);
    out.U16(kStreamVersion);
    out.U16(static_cast<uint16_t>(object.type));
    out.Text(object.className);
    out.Text(object.document);
    out.Text(object.item);
    out.U16(object.update);
    out.Bytes(object.native);
    out.U16(object.picture.format);
    PutPicture(&out, object.picture);
    return std::move(out.bytes());
}

namespace {

// Pulls fields one by one from the stream, each length checked before the
// bytes behind it are asked for.
class StreamFields {
public:
    explicit StreamFields(const std::function<bool(void*, size_t)>& get) : get_(get) {}
    uint16_t U16()
    {
        uint8_t b[2] = {};
        if (!Pull(b, 2))
            return 0;
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    uint32_t U32()
    {
        uint32_t low = U16();
        uint32_t high = U16();
        return low | high << 16;
    }
    std::string Text()
    {
        uint16_t size = U16();
        if (!ok_ || size > kOleMaxName) {
            ok_ = false;
            return {};
        }
        std::string text(size, '\0');
        if (size && !Pull(text.data(), size))
            return {};
        if (text.find('\0') != std::string::npos)
            ok_ = false;
        return text;
    }
    std::vector<uint8_t> Bytes()
    {
        uint32_t size = U32();
        if (!ok_ || size > kOleMaxData) {
            ok_ = false;
            return {};
        }
        std::vector<uint8_t> bytes;
        // Read in slices so that a stream that ends early costs no more than it gave.
        while (ok_ && bytes.size() < size) {
            size_t slice = std::min<size_t>(size - bytes.size(), 65536);
            size_t at = bytes.size();
            bytes.resize(at + slice);
            Pull(bytes.data() + at, slice);
        }
        return ok_ ? bytes : std::vector<uint8_t>{};
    }
    bool ok() const { return ok_; }

private:
    bool Pull(void* buffer, size_t size)
    {
        if (!ok_ || !get_(buffer, size))
            ok_ = false;
        return ok_;
    }
    const std::function<bool(void*, size_t)>& get_;
    bool ok_ = true;
};

} // namespace

bool DecodeStoredObject(const std::function<bool(void*, size_t)>& get, OleStoredObject* object)
{
    StreamFields in(get);
    if (in.U32() != kStreamMagic)
        return false;
    uint16_t version = in.U16();
    if (version != 1 && version != kStreamVersion)
        return false;
    OleStoredObject decoded;
    uint16_t type = in.U16();
    if (!in.ok() || type < 1 || type > 3)
        return false;
    decoded.type = static_cast<OleStoredType>(type);
    decoded.className = in.Text();
    decoded.document = in.Text();
    decoded.item = in.Text();
    decoded.update = in.U16();
    decoded.native = in.Bytes();
    decoded.picture.format = version == 1 ? kOlePictureMetafile : in.U16();
    decoded.picture.mm = static_cast<int16_t>(in.U16());
    decoded.picture.xExt = static_cast<int16_t>(in.U16());
    decoded.picture.yExt = static_cast<int16_t>(in.U16());
    decoded.picture.bits = in.Bytes();
    if (!in.ok() || decoded.update > 2 || !OlePictureValid(decoded.picture))
        return false;
    // A static object is its picture; the others name their class.
    if (decoded.type == OleStoredType::Static ? decoded.picture.bits.empty() : decoded.className.empty())
        return false;
    if (decoded.type == OleStoredType::Link && decoded.document.empty())
        return false;
    *object = std::move(decoded);
    return true;
}

std::vector<uint8_t> EncodeLinkData(const std::string& className, const std::string& document,
                                    const std::string& item)
{
    std::vector<uint8_t> bytes;
    for (const std::string* part : {&className, &document, &item}) {
        bytes.insert(bytes.end(), part->begin(), part->end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return bytes;
}

bool DecodeLinkData(const uint8_t* data, size_t size, std::string* className, std::string* document,
                    std::string* item)
{
    std::string* parts[] = {className, document, item};
    size_t at = 0;
    for (std::string* part : parts) {
        const void* end = at < size ? memchr(data + at, 0, size - at) : nullptr;
        if (!end)
            return false;
        size_t length = static_cast<const uint8_t*>(end) - (data + at);
        if (length > kOleMaxName)
            return false;
        part->assign(reinterpret_cast<const char*>(data + at), length);
        at += length + 1;
    }
    return !className->empty();
}
