// The session's published clipboard: its file, its coding, and the coding of
// the data of each format. The file is replaced whole (written aside, then
// renamed), so a reader sees one publication or the next, never a mix.
#include "platform/user/clipboard_share.h"

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/user/peer_link.h"
#include "platform/user/wire_bytes.h"
#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"

namespace {

constexpr uint32_t kFileMagic = 0x42435057;  // "WPCB"
constexpr uint16_t kFileVersion = 1;
constexpr size_t kMaxFormats = 256;
constexpr size_t kMaxName = 255;
constexpr size_t kMaxData = GLOBAL_MAX_BLOCK_SIZE;
constexpr size_t kMaxFile = 64u * 1024u * 1024u;

// The publication last seen, by its number and publisher.
struct Seen {
    bool any = false;
    uint32_t sequence = 0;
    uint32_t owner = 0;
};

Seen& LastSeen()
{
    static Seen seen;
    return seen;
}

std::string FilePath()
{
    return PeerSessionFolder() + "/clipboard";
}

bool IsRegistered(UINT format)
{
    return format >= 0xC000;
}

bool BlockBytes(HANDLE data, std::vector<uint8_t>* bytes)
{
    DWORD size = GlobalSize(data);
    const uint8_t* p = size ? static_cast<const uint8_t*>(GlobalLock(data)) : nullptr;
    if (!p)
        return false;
    bytes->assign(p, p + size);
    GlobalUnlock(data);
    return true;
}

HGLOBAL BlockOf(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty() || bytes.size() > kMaxData)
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

// mapping mode, extents, then the metafile's own bytes.
bool PictBytes(HANDLE data, std::vector<uint8_t>* bytes)
{
    if (GlobalSize(data) < sizeof(METAFILEPICT))
        return false;
    const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(data));
    if (!pict)
        return false;
    METAFILEPICT copy = *pict;
    GlobalUnlock(data);
    HMETAFILE duplicate = copy.hMF ? CopyMetaFile(copy.hMF, nullptr) : 0;
    HGLOBAL bits = duplicate ? GetMetaFileBits(duplicate) : 0;
    std::vector<uint8_t> metafile;
    bool ok = bits && BlockBytes(bits, &metafile);
    if (bits)
        GlobalFree(bits);
    if (!ok)
        return false;
    WireWriter out;
    out.I16(copy.mm);
    out.I16(copy.xExt);
    out.I16(copy.yExt);
    out.Bytes(metafile);
    *bytes = std::move(out.bytes());
    return true;
}

HANDLE PictOf(const std::vector<uint8_t>& bytes)
{
    WireReader in(bytes);
    METAFILEPICT pict{};
    pict.mm = in.I16();
    pict.xExt = in.I16();
    pict.yExt = in.I16();
    std::vector<uint8_t> metafile = in.Bytes(kMaxData);
    if (!in.AtEnd())
        return 0;
    HGLOBAL bits = BlockOf(metafile);
    pict.hMF = bits ? SetMetaFileBits(bits) : 0;
    if (!pict.hMF) {
        if (bits)
            GlobalFree(bits);
        return 0;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        if (block)
            GlobalFree(block);
        DeleteMetaFile(pict.hMF);
        return 0;
    }
    memcpy(p, &pict, sizeof(pict));
    GlobalUnlock(block);
    return block;
}

bool BitmapBytes(HANDLE data, std::vector<uint8_t>* bytes)
{
    BITMAP info{};
    if (GetObject(data, sizeof(info), &info) != sizeof(info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    size_t size = static_cast<size_t>(static_cast<uint16_t>(info.bmWidthBytes)) *
                  static_cast<size_t>(info.bmHeight) * info.bmPlanes;
    std::vector<uint8_t> bits(size);
    if (size == 0 || GetBitmapBits(data, static_cast<LONG>(size), bits.data()) != static_cast<LONG>(size))
        return false;
    WireWriter out;
    out.I16(info.bmWidth);
    out.I16(info.bmHeight);
    out.U8(info.bmPlanes);
    out.U8(info.bmBitsPixel);
    out.Bytes(bits);
    *bytes = std::move(out.bytes());
    return true;
}

HANDLE BitmapOf(const std::vector<uint8_t>& bytes)
{
    WireReader in(bytes);
    int16_t width = in.I16();
    int16_t height = in.I16();
    uint8_t planes = in.U8();
    uint8_t bitsPixel = in.U8();
    std::vector<uint8_t> bits = in.Bytes(kMaxData);
    if (!in.AtEnd() || width <= 0 || height <= 0 || planes != 1 ||
        (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8 && bitsPixel != 16 && bitsPixel != 24 && bitsPixel != 32))
        return 0;
    // The rows of the bits must be those of a bitmap of that size.
    size_t rowBytes = ((static_cast<size_t>(width) * bitsPixel + 15) / 16) * 2;
    if (bits.size() != rowBytes * static_cast<size_t>(height))
        return 0;
    return CreateBitmap(width, height, planes, bitsPixel, bits.data());
}

} // namespace

bool ClipboardFormatCrosses(UINT format)
{
    if (format == 0 || format == CF_OWNERDISPLAY || format == CF_PALETTE || format == CF_DSPBITMAP)
        return false;
    if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST)
        return false;
    if (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST)
        return false;
    return true;
}

bool ClipboardDataToBytes(UINT format, HANDLE data, uint8_t* kind, std::vector<uint8_t>* bytes)
{
    if (!data || !ClipboardFormatCrosses(format))
        return false;
    if (format == CF_BITMAP) {
        *kind = static_cast<uint8_t>(SharedDataKind::Bitmap);
        return BitmapBytes(data, bytes);
    }
    if (format == CF_METAFILEPICT || format == CF_DSPMETAFILEPICT) {
        *kind = static_cast<uint8_t>(SharedDataKind::MetaFilePict);
        return PictBytes(data, bytes);
    }
    *kind = static_cast<uint8_t>(SharedDataKind::Block);
    return BlockBytes(data, bytes);
}

HANDLE ClipboardDataFromBytes(UINT format, uint8_t kind, const std::vector<uint8_t>& bytes)
{
    if (!ClipboardFormatCrosses(format))
        return 0;
    bool bitmap = format == CF_BITMAP;
    bool pict = format == CF_METAFILEPICT || format == CF_DSPMETAFILEPICT;
    switch (static_cast<SharedDataKind>(kind)) {
    case SharedDataKind::Bitmap:
        return bitmap ? BitmapOf(bytes) : 0;
    case SharedDataKind::MetaFilePict:
        return pict ? PictOf(bytes) : 0;
    case SharedDataKind::Block:
        return (bitmap || pict) ? 0 : BlockOf(bytes);
    }
    return 0;
}

std::vector<uint8_t> EncodeSharedClipboard(const SharedClipboard& clipboard)
{
    WireWriter out;
    out.U32(kFileMagic);
    out.U16(kFileVersion);
    out.U32(clipboard.sequence);
    out.U32(clipboard.owner);
    out.U16(static_cast<uint16_t>(clipboard.formats.size()));
    for (const SharedFormat& format : clipboard.formats) {
        out.U16(static_cast<uint16_t>(format.format));
        out.Text(format.name);
        out.U8(format.delayed ? 1 : 0);
        out.U8(format.kind);
        out.Bytes(format.bytes);
    }
    return std::move(out.bytes());
}

bool DecodeSharedClipboard(const uint8_t* data, size_t size, SharedClipboard* clipboard)
{
    WireReader in(data, size);
    if (in.U32() != kFileMagic || in.U16() != kFileVersion)
        return false;
    SharedClipboard decoded;
    decoded.sequence = in.U32();
    decoded.owner = in.U32();
    uint16_t count = in.U16();
    if (!in.ok() || count > kMaxFormats)
        return false;
    for (uint16_t i = 0; i < count && in.ok(); ++i) {
        SharedFormat format;
        format.format = in.U16();
        format.name = in.Text(kMaxName);
        uint8_t delayed = in.U8();
        format.kind = in.U8();
        format.bytes = in.Bytes(kMaxData);
        if (!in.ok() || format.format == 0 || delayed > 1 || IsRegistered(format.format) != !format.name.empty())
            return false;
        format.delayed = delayed == 1;
        if (format.delayed != format.bytes.empty())
            return false;
        for (const SharedFormat& known : decoded.formats) {
            if (known.format == format.format)
                return false;
        }
        decoded.formats.push_back(std::move(format));
    }
    if (!in.AtEnd())
        return false;
    *clipboard = std::move(decoded);
    return true;
}

bool ClipboardShareActive()
{
    return !PeerSessionFolder().empty();
}

static bool ReadFile(int fd, std::vector<uint8_t>* bytes)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid() ||
        static_cast<size_t>(info.st_size) > kMaxFile)
        return false;
    bytes->resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes->size()) {
        ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool ReadSharedClipboardIfChanged(SharedClipboard* clipboard)
{
    if (!ClipboardShareActive())
        return false;
    std::string path = FilePath();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // The header tells whether there is anything new before the rest is read.
    uint8_t header[14] = {};
    Seen& seen = LastSeen();
    if (pread(fd, header, sizeof(header), 0) != static_cast<ssize_t>(sizeof(header))) {
        close(fd);
        return false;
    }
    WireReader head(header, sizeof(header));
    head.U32();
    head.U16();
    uint32_t sequence = head.U32();
    uint32_t owner = head.U32();
    if (seen.any && seen.sequence == sequence && seen.owner == owner) {
        close(fd);
        return false;
    }
    std::vector<uint8_t> bytes;
    bool ok = ReadFile(fd, &bytes);
    close(fd);
    seen.any = true;
    seen.sequence = sequence;
    seen.owner = owner;
    return ok && DecodeSharedClipboard(bytes.data(), bytes.size(), clipboard);
}

bool PublishSharedClipboard(SharedClipboard* clipboard)
{
    if (!ClipboardShareActive())
        return false;
    std::string path = FilePath();
    std::string lockPath = path + ".lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        return false;
    flock(lock, LOCK_EX);
    // The next number after the one published now, whoever published it.
    uint32_t sequence = 0;
    int current = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (current >= 0) {
        std::vector<uint8_t> bytes;
        SharedClipboard published;
        if (ReadFile(current, &bytes) && DecodeSharedClipboard(bytes.data(), bytes.size(), &published))
            sequence = published.sequence;
        close(current);
    }
    clipboard->sequence = sequence + 1 == 0 ? 1 : sequence + 1;
    clipboard->owner = PeerSelf();
    std::vector<uint8_t> bytes = EncodeSharedClipboard(*clipboard);
    std::string aside = path + "." + std::to_string(PeerSelf());
    int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    size_t written = 0;
    while (ok && written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        ok = n > 0;
        if (ok)
            written += static_cast<size_t>(n);
    }
    if (fd >= 0)
        close(fd);
    ok = ok && rename(aside.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(aside.c_str());
    if (ok) {
        // This instance's own publication is not news to it.
        LastSeen().any = true;
        LastSeen().sequence = clipboard->sequence;
        LastSeen().owner = clipboard->owner;
    }
    flock(lock, LOCK_UN);
    close(lock);
    return ok;
}

void ForgetSharedClipboard()
{
    LastSeen() = Seen{};
}

std::vector<uint8_t> EncodeRenderRequest(const RenderRequest& request)
{
    WireWriter out;
    out.U32(request.sequence);
    out.U16(static_cast<uint16_t>(request.format));
    out.Text(request.name);
    return std::move(out.bytes());
}

bool DecodeRenderRequest(const std::vector<uint8_t>& payload, RenderRequest* request)
{
    WireReader in(payload);
    request->sequence = in.U32();
    request->format = in.U16();
    request->name = in.Text(kMaxName);
    return in.AtEnd() && request->format != 0 && IsRegistered(request->format) == !request->name.empty();
}

std::vector<uint8_t> EncodeRenderReply(bool rendered, uint8_t kind, const std::vector<uint8_t>& bytes)
{
    WireWriter out;
    out.U8(rendered ? 1 : 0);
    out.U8(kind);
    out.Bytes(rendered ? bytes : std::vector<uint8_t>{});
    return std::move(out.bytes());
}

bool DecodeRenderReply(const std::vector<uint8_t>& payload, uint8_t* kind, std::vector<uint8_t>* bytes)
{
    WireReader in(payload);
    uint8_t rendered = in.U8();
    *kind = in.U8();
    *bytes = in.Bytes(kMaxData);
    return in.AtEnd() && rendered == 1 && !bytes->empty();
}
