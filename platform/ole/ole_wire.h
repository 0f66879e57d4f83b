// Internal to OLE: the messages the client and server libraries send each
// other (channel kPeerChannelOle of the peer link), and the form of a saved
// object (OleSaveToStream). Both come from outside this process: the
// decoders check every field and length and refuse the whole of anything
// that does not fit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A presentation in one of three clipboard formats: a metafile's bytes with
// the picture's mapping mode and extents (HIMETRIC for the anisotropic and
// isotropic modes), or a bitmap or DIB kept as a packed DIB (header, colour
// table, rows), with mapping mode and extents 0: its size is its own.
constexpr uint16_t kOlePictureMetafile = 3;  // CF_METAFILEPICT
constexpr uint16_t kOlePictureBitmap = 2;    // CF_BITMAP
constexpr uint16_t kOlePictureDib = 8;       // CF_DIB

struct OlePicture {
    int16_t mm = 0;
    int16_t xExt = 0;
    int16_t yExt = 0;
    std::vector<uint8_t> bits;
    uint16_t format = kOlePictureMetafile;
};

// Whether the bytes make a picture of its format: a metafile's header and
// records, or a packed DIB whose header, table and rows fill them exactly.
// An empty picture (no presentation) is valid.
bool OlePictureValid(const OlePicture& picture);

enum class OleMessageKind : uint8_t {
    // Client to server.
    Open = 1,       // starts a conversation about one object
    SetNative = 2,  // the object's native data
    Request = 3,    // asks for the object's data now
    DoVerb = 4,
    Release = 5,    // the client lets go; no answer
    HostNames = 6,
    // Server to client.
    Reply = 20,     // the outcome of a request
    Data = 21,      // the object's data (answer to Request, or the server's news)
    Renamed = 22,   // the linked document has a new name
    Closed = 23,    // the server ends the conversation
};

// How a conversation's object is found.
enum class OleOpenHow : uint8_t {
    Create = 1,  // a new object of the class
    Edit = 2,    // a new object the client fills with its native data
    Open = 3,    // the document of a file, opened for the conversation
    Link = 4,    // a document (or a part of it), opened unless it is already
};

enum class OleDataReason : uint8_t { Initial = 0, Changed = 1, Saved = 2, Closed = 3, Requested = 4 };

struct OleMessage {
    OleMessageKind kind = OleMessageKind::Reply;
    uint32_t conversation = 0;  // the client's number for it
    uint32_t transaction = 0;   // ties a Reply to its request; 0 for news
    // Open.
    OleOpenHow how = OleOpenHow::Create;
    std::string className;
    std::string document;
    std::string item;
    // HostNames (and Open).
    std::string hostApp;
    std::string hostObject;
    // DoVerb.
    uint16_t verb = 0;
    bool show = false;
    bool takeFocus = false;
    // Reply.
    uint16_t status = 0;
    // Data, SetNative.
    OleDataReason reason = OleDataReason::Initial;
    bool hasNative = false;
    std::vector<uint8_t> native;
    bool hasPicture = false;
    OlePicture picture;
};

constexpr size_t kOleMaxName = 255;
constexpr size_t kOleMaxData = 0x00FF0000;  // the largest global block

std::vector<uint8_t> EncodeOleMessage(const OleMessage& message);
bool DecodeOleMessage(const std::vector<uint8_t>& payload, OleMessage* message);

// A saved object: what OleSaveToStream writes and OleLoadFromStream reads.
enum class OleStoredType : uint16_t { Link = 1, Embedded = 2, Static = 3 };

struct OleStoredObject {
    OleStoredType type = OleStoredType::Embedded;
    std::string className;
    std::string document;
    std::string item;
    uint16_t update = 0;
    std::vector<uint8_t> native;
    OlePicture picture;
};

std::vector<uint8_t> EncodeStoredObject(const OleStoredObject& object);
// Reads through `get`, which fills exactly the bytes asked for or answers
// false. Nothing is allocated for a length before the length was checked.
bool DecodeStoredObject(const std::function<bool(void*, size_t)>& get, OleStoredObject* object);

// The link formats' data: class, document and item, each with its zero, and
// a closing zero.
std::vector<uint8_t> EncodeLinkData(const std::string& className, const std::string& document,
                                    const std::string& item);
bool DecodeLinkData(const uint8_t* data, size_t size, std::string* className, std::string* document,
                    std::string* item);
