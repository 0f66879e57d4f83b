// Presentations: metafile pictures played into the bounds, bitmaps and DIBs
// stretched into them. Bitmaps are kept as packed DIBs, so that what crosses
// to another process or into a stream is the same whatever the depth of the
// display that made them; a bitmap is made again for whoever asks for one.
#include "platform/ole/ole_presentation.h"

#include <cstring>

#include "platform/gdi/dib.h"
#include "platform/ole/ole_link.h"
#include "platform/user/clipboard.h"
#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace {

constexpr int kMaxExtent = 32767;  // the largest HIMETRIC extent an object may have
// A HIMETRIC unit is a hundredth of a millimetre, which gives 100000 to the metre and 2540 to the
// inch. Bitmap dimensions are in tenths of a millimetre, hence 10000 to the metre.
constexpr long kHimetricPerMetre = 100000;
constexpr long kHimetricPerInch = 2540;
constexpr long kTenthsOfMmPerMetre = 10000;

// Offsets of the BITMAPINFOHEADER's pixels-per-metre fields.
constexpr size_t kXPelsPerMeter = 24;
constexpr size_t kYPelsPerMeter = 28;

// Makes a METAFILEPICT block with a metafile of its own. The receiver owns both, and freeing the
// block alone would leave the metafile behind.
HANDLE MetafileToData(const OlePicture& picture)
{
    HGLOBAL bits = OleBlockOf(picture.bits);
    // On success the metafile takes over the block of bits, so from then on DeleteMetaFile is what
    // releases it. Only on failure is the block still ours to free.
    HMETAFILE metafile = bits ? SetMetaFileBits(bits) : 0;
    if (!metafile) {
        if (bits)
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

bool MetafileFromData(HANDLE block, OlePicture* picture)
{
    // A block shorter than the structure would be read past its end.
    if (!block || GlobalSize(block) < sizeof(METAFILEPICT))
        return false;
    const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(block));
    if (!pict)
        return false;
    METAFILEPICT copy = *pict;
    GlobalUnlock(block);
    // GetMetaFileBits uses up the metafile handle it is given, so it gets a duplicate and the
    // caller's metafile stays usable.
    HMETAFILE duplicate = copy.hMF ? CopyMetaFile(copy.hMF, nullptr) : 0;
    HGLOBAL bits = duplicate ? GetMetaFileBits(duplicate) : 0;
    DWORD size = bits ? GlobalSize(bits) : 0;
    const uint8_t* p = size ? static_cast<const uint8_t*>(GlobalLock(bits)) : nullptr;
    if (!p) {
        if (bits)
            GlobalFree(bits);
        return false;
    }
    // Built apart and moved over only once it is valid, so a refused metafile leaves the caller's
    // picture as it was.
    OlePicture taken;
    taken.format = kOlePictureMetafile;
    taken.mm = copy.mm;
    taken.xExt = copy.xExt;
    taken.yExt = copy.yExt;
    taken.bits.assign(p, p + size);
    GlobalUnlock(bits);
    GlobalFree(bits);
    if (!OlePictureValid(taken))
        return false;
    *picture = std::move(taken);
    return true;
}

// The layout of a kept DIB; the bytes were checked when they were taken.
bool LayoutOf(const OlePicture& picture, DibLayout* layout)
{
    // The size must match exactly, not just suffice. Callers can then use the offset of the bits
    // without a check of their own.
    return DibReadLayout(picture.bits.data(), picture.bits.size(), kDibRgbColours, layout) &&
           layout->PackedSize() == picture.bits.size();
}

const BITMAPINFO* InfoOf(const OlePicture& picture)
{
    return reinterpret_cast<const BITMAPINFO*>(picture.bits.data());
}

// A DIB block from another program: its header is checked before anything
// behind it is read, and only the bytes it describes are kept.
bool DibFromData(UINT format, HANDLE block, OlePicture* picture)
{
    DWORD size = block ? GlobalSize(block) : 0;
    const uint8_t* p = size ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p)
        return false;
    DibLayout layout;
    // The order matters: PackedSize means something only after the header was read. A block may be
    // larger than its DIB: one of 1100 bytes holding a DIB of 1064 is accepted, and 1064 bytes are
    // kept.
    bool fits = DibReadLayout(p, size, kDibRgbColours, &layout) && layout.PackedSize() <= size &&
                layout.PackedSize() <= kOleMaxData;
    if (fits) {
        picture->format = static_cast<uint16_t>(format);
        // These fields serve metafiles only. The size of a DIB comes from its header.
        picture->mm = picture->xExt = picture->yExt = 0;
        picture->bits.assign(p, p + layout.PackedSize());
    }
    GlobalUnlock(block);
    return fits;
}

// Planes and bits per pixel are multiplied, so 4 planes of 1 bit give a depth of 4. Depths without
// a colour table here, such as 16 or 32, are kept as 24.
uint16_t DibDepthOf(const BITMAP& info)
{
    int bits = info.bmPlanes * info.bmBitsPixel;
    return (bits == 1 || bits == 4 || bits == 8) ? static_cast<uint16_t>(bits) : 24;
}

// The bitmap's size in tenths of a millimetre, when it was given one, as the
// DIB's pixels per metre.
void PutResolution(HBITMAP bitmap, const BITMAP& info, uint8_t* header)
{
    DWORD dimension = GetBitmapDimension(bitmap);
    long width = LOWORD(dimension);
    long height = HIWORD(dimension);
    // A bitmap that was never given a size reports 0, which would divide by zero below. The
    // header's resolution then stays as it is.
    if (width <= 0 || height <= 0)
        return;
    // A bitmap 200 pixels wide with a width of 500 tenths of a millimetre gives 200 * 10000 / 500
    // = 4000 pixels per metre.
    uint32_t x = static_cast<uint32_t>(info.bmWidth * kTenthsOfMmPerMetre / width);
    uint32_t y = static_cast<uint32_t>(info.bmHeight * kTenthsOfMmPerMetre / height);
    memcpy(header + kXPelsPerMeter, &x, 4);
    memcpy(header + kYPelsPerMeter, &y, 4);
}

// Turns a bitmap of any depth into a packed DIB of header, colour table and rows. The picture is
// written only at the end, so a failure leaves it unchanged.
bool BitmapFromData(HANDLE data, OlePicture* picture)
{
    BITMAP info{};
    if (!data || GetObject(data, sizeof(info), &info) != sizeof(info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    uint16_t depth = DibDepthOf(info);
    // Each colour takes 4 bytes: 1024 bytes for 8 bits, 64 for 4 bits, and no table at 24 bits.
    uint32_t table = depth <= 8 ? (1u << depth) * 4 : 0;
    // Computed in 64 bits so that a huge bitmap cannot wrap round and pass the limit below. At 24
    // bits, 100 by 50 pixels make rows of 300 bytes and 15000 bytes in all.
    uint64_t image = static_cast<uint64_t>(DibStride(info.bmWidth, depth)) * static_cast<uint64_t>(info.bmHeight);
    if (kDibHeaderSize + table + image > kOleMaxData)
        return false;
    std::vector<uint8_t> bits(kDibHeaderSize + table + image);
    DibWriteHeader(bits.data(), info.bmWidth, info.bmHeight, depth, 0);
    HDC screen = GetDC(0);
    int rows = GetDIBits(screen, static_cast<HBITMAP>(data), 0, static_cast<UINT>(info.bmHeight),
                         bits.data() + kDibHeaderSize + table, reinterpret_cast<BITMAPINFO*>(bits.data()),
                         DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    // A partial read would leave blank rows in the picture, so it counts as failure.
    if (rows != info.bmHeight)
        return false;
    // Done after GetDIBits, which is handed the same header to work on.
    PutResolution(static_cast<HBITMAP>(data), info, bits.data());
    picture->format = kOlePictureBitmap;
    picture->mm = picture->xExt = picture->yExt = 0;
    picture->bits = std::move(bits);
    return true;
}

uint32_t HeaderField(const OlePicture& picture, size_t offset)
{
    return DibField32(picture.bits.data(), offset);
}

HANDLE BitmapToData(const OlePicture& picture)
{
    DibLayout layout;
    if (!LayoutOf(picture, &layout))
        return 0;
    HDC screen = GetDC(0);
    // The bitmap is made for the display in use now, whatever display the picture came from. The
    // caller owns it.
    HBITMAP bitmap = CreateDIBitmap(screen, &InfoOf(picture)->bmiHeader, CBM_INIT,
                                    picture.bits.data() + layout.BitsOffset(), InfoOf(picture), DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    uint32_t x = HeaderField(picture, kXPelsPerMeter);
    uint32_t y = HeaderField(picture, kYPelsPerMeter);
    // The reverse of PutResolution: 200 pixels at 4000 per metre give back 500 tenths of a
    // millimetre. Without both resolutions the bitmap gets no size.
    if (bitmap && x && y)
        SetBitmapDimension(bitmap, static_cast<int>(layout.width * kTenthsOfMmPerMetre / x),
                           static_cast<int>(layout.height * kTenthsOfMmPerMetre / y));
    return bitmap;
}

// One extent of a DIB: by its own resolution when it has one, else as the
// display shows it.
int DibExtent(int32_t pixels, uint32_t pelsPerMetre, int pixelsPerInch)
{
    // With a resolution the result is rounded by adding half the divisor: 200 pixels at 4000 per
    // metre give 5000, or 50 mm. Without one, 96 pixels on a display of 96 to the inch give 2540.
    // The pixels per inch must not be 0.
    long long extent = pelsPerMetre ? (pixels * static_cast<long long>(kHimetricPerMetre) + pelsPerMetre / 2) /
                                          pelsPerMetre
                                    : pixels * static_cast<long long>(kHimetricPerInch) / pixelsPerInch;
    // Even the smallest picture gets an extent of 1, and a very large one stops at 32767.
    return extent < 1 ? 1 : extent > kMaxExtent ? kMaxExtent : static_cast<int>(extent);
}

// Makes the playable metafile once and leaves it with the caller for later draws. The caller must
// drop it when the picture changes, or the old one goes on being played.
bool MakePlayed(const OlePicture& picture, HMETAFILE* played)
{
    if (*played)
        return true;
    // SetMetaFileBits takes the block over, so it is given a copy and the picture keeps its own
    // bytes.
    HGLOBAL bits = OleBlockOf(picture.bits);
    *played = bits ? SetMetaFileBits(bits) : 0;
    if (!*played && bits)
        GlobalFree(bits);
    return *played != 0;
}

// On a screen or a printer the viewport fits the picture's window, which
// its own records set, into the bounds (taken to device units first, so
// that any mapping mode of the caller's holds).
OLESTATUS DrawMetafileOnDevice(const OlePicture& picture, HMETAFILE played, HDC dc, const RECT* bounds)
{
    // Converted before the mapping mode changes below, since the bounds are in the units the
    // caller has set now.
    POINT corners[2] = {{bounds->left, bounds->top}, {bounds->right, bounds->bottom}};
    if (!LPtoDP(dc, corners, 2)) {
        corners[0] = {bounds->left, bounds->top};
        corners[1] = {bounds->right, bounds->bottom};
    }
    // The picture's records may change pens, colours and mapping on this device context, and the
    // restore undoes all of it.
    int saved = SaveDC(dc);
    if (!saved)
        return OLE_ERROR_HANDLE;
    // This mode has to come before the extents: it lets both axes scale freely, while the fixed
    // modes ignore the extents.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrg(dc, 0, 0);
    // An extent of 0 cannot be set, so 1 stands in for it. With a window 2000 wide and a viewport
    // from 100 to 300, x = 1000 lands at 100 + 1000 * 200 / 2000 = 200.
    SetWindowExt(dc, picture.xExt ? picture.xExt : 1, picture.yExt ? picture.yExt : 1);
    SetViewportOrg(dc, corners[0].x, corners[0].y);
    SetViewportExt(dc, corners[1].x - corners[0].x, corners[1].y - corners[0].y);
    BOOL drawn = PlayMetaFile(dc, played);
    RestoreDC(dc, saved);
    return drawn ? OLE_OK : OLE_ERROR_DRAW;
}

// Inside a metafile being recorded the viewport is whoever plays it later:
// the picture is placed by the window alone. Its own window records are
// rewritten onto the recording's window, which the caller gives, and its
// viewport and mapping records are left out.
struct Placement {
    RECT bounds;
    RECT window;
    long orgX, orgY;  // the picture's own window
    long extX, extY;
};

// Multiplies in 64 bits before dividing, so the product cannot overflow. The result is cut towards
// zero (5 * 10 / 4 gives 12), and the divisor must not be 0.
long Scaled(long value, long times, long by)
{
    return static_cast<long>(static_cast<long long>(value) * times / by);
}

// Chooses the window so that the picture's own window falls on the bounds. For a recording window
// 0 to 1000, bounds 200 to 700 and a picture 0 to 300, the extent is 300 * 1000 / 500 = 600 and
// the origin -(200 * 300 / 500) = -120. Then 0 maps to 200 and 300 to 700. The bounds must not be
// empty, as their sizes are divisors.
void PutWindow(HDC dc, const Placement& place)
{
    long boundsWidth = place.bounds.right - place.bounds.left;
    long boundsHeight = place.bounds.bottom - place.bounds.top;
    long windowWidth = place.window.right - place.window.left;
    long windowHeight = place.window.bottom - place.window.top;
    long left = place.bounds.left - place.window.left;
    long top = place.bounds.top - place.window.top;
    SetWindowExt(dc, static_cast<int>(Scaled(place.extX, windowWidth, boundsWidth)),
                 static_cast<int>(Scaled(place.extY, windowHeight, boundsHeight)));
    SetWindowOrg(dc, static_cast<int>(place.orgX - Scaled(left, place.extX, boundsWidth)),
                 static_cast<int>(place.orgY - Scaled(top, place.extY, boundsHeight)));
}

// Called for each record of the picture. The placement is carried from record to record, because
// offsets and scales build on the window set before. It returns 1 even for a record it skips, as 0
// would stop the playing.
int CALLBACK PlaceRecord(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data)
{
    auto* place = reinterpret_cast<Placement*>(data);
    const WORD* parm = record->rdParm;
    // The size counts 16-bit words including the 3 of the record's head, so 5 means that two
    // parameters are present.
    bool two = record->rdSize >= 5;
    switch (record->rdFunction) {
    case META_SETWINDOWORG:
        if (two) {
            // Parameters are stored last one first, so y comes before x. They are signed 16-bit
            // values, and without the cast a negative origin would become a large positive one.
            place->orgX = static_cast<int16_t>(parm[1]);
            place->orgY = static_cast<int16_t>(parm[0]);
            PutWindow(dc, *place);
        }
        return 1;
    case META_SETWINDOWEXT:
        // A zero extent is ignored and the last usable window stays in force.
        if (two && parm[0] && parm[1]) {
            place->extX = static_cast<int16_t>(parm[1]);
            place->extY = static_cast<int16_t>(parm[0]);
            PutWindow(dc, *place);
        }
        return 1;
    case META_OFFSETWINDOWORG:
        if (two) {
            place->orgX += static_cast<int16_t>(parm[1]);
            place->orgY += static_cast<int16_t>(parm[0]);
            PutWindow(dc, *place);
        }
        return 1;
    case META_SCALEWINDOWEXT:
        // Four parameters need 3 + 4 = 7 words. They lie in the order y divisor, y factor, x
        // divisor, x factor. A zero divisor would divide by zero in Scaled, and a zero factor
        // would leave no extent.
        if (record->rdSize >= 7 && parm[0] && parm[2] && parm[1] && parm[3]) {
            place->extX = Scaled(place->extX, static_cast<int16_t>(parm[3]), static_cast<int16_t>(parm[2]));
            place->extY = Scaled(place->extY, static_cast<int16_t>(parm[1]), static_cast<int16_t>(parm[0]));
            if (place->extX && place->extY)
                PutWindow(dc, *place);
        }
        return 1;
    case META_SETMAPMODE:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETVIEWPORTORG:
    case META_SCALEVIEWPORTEXT:
        return 1;
    default:
        // The handle table goes along so that records which select or delete objects find those
        // created by earlier records.
        PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
        return 1;
    }
}

OLESTATUS DrawMetafileInRecording(const OlePicture& picture, HMETAFILE played, HDC dc, const RECT* bounds,
                                  const RECT* window)
{
    // This must come before PutWindow, which divides by the width and height of the bounds.
    if (bounds->right == bounds->left || bounds->bottom == bounds->top || window->right == window->left ||
        window->bottom == window->top)
        return OLE_OK;  // nothing of it would show
    int saved = SaveDC(dc);
    if (!saved)
        return OLE_ERROR_HANDLE;
    // Until the picture sets a window itself, its origin is taken as 0,0 and its stored extents as
    // the window.
    Placement place{*bounds, *window, 0, 0, picture.xExt ? picture.xExt : 1, picture.yExt ? picture.yExt : 1};
    PutWindow(dc, place);
    BOOL drawn = EnumMetaFile(dc, played, PlaceRecord, reinterpret_cast<LPARAM>(&place));
    // The caller's window is set again explicitly, so that the recording carries it after the
    // picture's last window record.
    SetWindowOrg(dc, window->left, window->top);
    SetWindowExt(dc, window->right - window->left, window->bottom - window->top);
    RestoreDC(dc, saved);
    return drawn ? OLE_OK : OLE_ERROR_DRAW;
}

OLESTATUS DrawDib(const OlePicture& picture, HDC dc, const RECT* bounds)
{
    DibLayout layout;
    // The bits and the header are addressed straight from the stored bytes below, so the layout
    // must hold first.
    if (!LayoutOf(picture, &layout))
        return OLE_ERROR_DRAW;
    int saved = SaveDC(dc);
    if (!saved)
        return OLE_ERROR_HANDLE;
    // Colour pictures keep their colours when shrunk.
    SetStretchBltMode(dc, COLORONCOLOR);
    int rows = StretchDIBits(dc, bounds->left, bounds->top, bounds->right - bounds->left,
                             bounds->bottom - bounds->top, 0, 0, layout.width, layout.height,
                             picture.bits.data() + layout.BitsOffset(), InfoOf(picture), DIB_RGB_COLORS, SRCCOPY);
    RestoreDC(dc, saved);
    return rows ? OLE_OK : OLE_ERROR_DRAW;
}

} // namespace

bool OleIsPictureFormat(UINT format)
{
    return format == CF_METAFILEPICT || format == CF_BITMAP || format == CF_DIB;
}

// Gives a new handle each time, of the kind the picture's format names, and 0 for an empty picture
// or an unknown format. The picture keeps its own bytes.
HANDLE OlePictureToData(const OlePicture& picture)
{
    if (picture.bits.empty())
        return 0;
    switch (picture.format) {
    case kOlePictureMetafile:
        return MetafileToData(picture);
    case kOlePictureBitmap:
        return BitmapToData(picture);
    case kOlePictureDib:
        return OleBlockOf(picture.bits);
    default:
        return 0;
    }
}

// Takes its own copy of the data and leaves the handle to the caller. When it returns false the
// picture is unchanged.
bool OlePictureFromData(UINT format, HANDLE data, OlePicture* picture)
{
    switch (format) {
    case CF_METAFILEPICT:
        return MetafileFromData(data, picture);
    case CF_BITMAP:
        return BitmapFromData(data, picture);
    case CF_DIB:
        return DibFromData(format, data, picture);
    default:
        return false;
    }
}

bool OlePictureOfObject(LPOLEOBJECT object, OlePicture* picture)
{
    if (!object || !object->lpvtbl || !object->lpvtbl->GetData)
        return false;
    // The order is the preference: a metafile first, then a DIB, whose bytes can be kept as they
    // are, and last a bitmap, which must be converted. A format that is missing or cannot be read
    // leads on to the next.
    for (UINT format : {CF_METAFILEPICT, CF_DIB, CF_BITMAP}) {
        HANDLE data = 0;
        if (object->lpvtbl->GetData(object, static_cast<OLECLIPFORMAT>(format), &data) != OLE_OK || !data)
            continue;
        bool taken = OlePictureFromData(format, data, picture);
        ClipboardFreeData(format, data);
        if (taken)
            return true;
    }
    return false;
}

// A window means that the device context records a metafile, and null means a real device. The
// played metafile is used and filled in for metafile pictures only.
OLESTATUS OlePictureDraw(const OlePicture& picture, HMETAFILE* played, HDC dc, const RECT* bounds,
                         const RECT* window)
{
    if (picture.bits.empty())
        return OLE_ERROR_BLANK;
    // A bitmap is stretched in the caller's own units, in a recording too.
    if (picture.format != kOlePictureMetafile)
        return DrawDib(picture, dc, bounds);
    if (!MakePlayed(picture, played))
        return OLE_ERROR_METAFILE;
    return window ? DrawMetafileInRecording(picture, *played, dc, bounds, window)
                  : DrawMetafileOnDevice(picture, *played, dc, bounds);
}

// Metafiles report their stored extents, bitmaps and DIBs a size worked out from their pixels. On
// false the bounds may be partly written and should not be used.
bool OlePictureExtents(const OlePicture& picture, RECT* bounds)
{
    if (picture.bits.empty())
        return false;
    bounds->left = 0;
    bounds->top = 0;
    if (picture.format == kOlePictureMetafile) {
        bounds->right = picture.xExt;
        bounds->bottom = picture.yExt;
        return true;
    }
    DibLayout layout;
    if (!LayoutOf(picture, &layout))
        return false;
    HDC screen = GetDC(0);
    int x = GetDeviceCaps(screen, LOGPIXELSX);
    int y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(0, screen);
    // If the display reports no pixels per inch, 96 is used, which also keeps DibExtent from
    // dividing by zero.
    bounds->right = DibExtent(layout.width, HeaderField(picture, kXPelsPerMeter), x > 0 ? x : 96);
    bounds->bottom = DibExtent(layout.height, HeaderField(picture, kYPelsPerMeter), y > 0 ? y : 96);
    return true;
}
