// Objects whose picture is a bitmap or a DIB: drawn stretched into their
// bounds, measured, handed out in their own format, saved and drawn again in
// a fresh process without the server, copied as static pictures; damaged
// bitmap headers from a server, a stream, another process or the container
// are refused with their error.
#include "tests/ole/ole_session_fixture.h"

#include <cstring>

#include "platform/ole/ole_wire.h"
#include "tests/support/test_child.h"
#include "win/gdi_metafile.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"

namespace {

using namespace oletest;
using OlePresentation = OleSession;

// Drives a shape server process through the fixture's Tell and judges the client library by
// pixels, formats, extents and status codes. Drawn reduces an object to a Pattern and Expected
// gives the one it should equal, so checking a picture is one comparison. The first test writes a
// stream for each kPresentations row, and a child process of the same program reads them back by
// the same index. Tests that need no server build OleStoredObject values, encode them and load the
// bytes as static objects. Damage is applied to fresh copies of GoodDib, whose pixels follow the
// same three-point pattern.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The server's bitmap pictures are the colour on the left, black at the top
// right and the colour at the bottom right: three pixels of a 40 by 40
// drawing tell a picture stretched the right way up from any other.
struct Pattern {
    COLORREF left = 0;
    COLORREF topRight = 0;
    COLORREF bottomRight = 0;
    OLESTATUS status = OLE_OK;
    bool operator==(const Pattern& other) const
    {
        // Status takes part in equality, so the right pixels from a draw that reported an error
        // still compare unequal.
        return left == other.left && topRight == other.topRight && bottomRight == other.bottomRight &&
               status == other.status;
    }
};

Pattern Drawn(LPOLEOBJECT object)
{
    Pattern pattern;
    // An 8 by 4 picture stretched to 40 by 40 gives each source pixel 5 by 10 points, so the
    // probes fall on columns 2, 6 and 6 of rows 2, 1 and 3. An upside-down picture would swap the
    // two right-hand colours. DrawnPixels returns one colour per point in the same order, which
    // makes the fixed indexes below valid.
    std::vector<COLORREF> pixels = DrawnPixels(object, {{10, 20}, {30, 10}, {30, 30}}, &pattern.status);
    pattern.left = pixels[0];
    pattern.topRight = pixels[1];
    pattern.bottomRight = pixels[2];
    return pattern;
}

Pattern Expected(COLORREF colour)
{
    return {colour, kBlack, colour, OLE_OK};
}

int ScreenExtent(int pixels)
{
    HDC screen = GetDC(0);
    int perInch = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(0, screen);
    // An inch is 2540 HIMETRIC units. Multiplying before dividing keeps the precision, and the
    // result is truncated: 8 pixels at 96 per inch give 20320 / 96 = 211.
    return pixels * 2540 / perInch;
}

struct Presentation {
    const char* command;
    UINT format;
    WORD bits;          // of a DIB
    int right, bottom;  // HIMETRIC extents; 0 for the display's
};

// A row's position matters: it numbers the saved file and sets how many OLE_CHANGED notifications
// the first test has heard by then. In the last row, 8 pixels at 4000 a metre are 2 mm, which is
// 200 units of 0.01 mm, and 4 pixels are 100.
const Presentation kPresentations[] = {
    {"present bitmap", CF_BITMAP, 0, 2000, 1000},  // the bitmap's own 20 by 10 mm
    {"present dib 1", CF_DIB, 1, 0, 0},
    {"present dib 4", CF_DIB, 4, 0, 0},
    {"present dib 8", CF_DIB, 8, 0, 0},
    {"present dib 24", CF_DIB, 24, 200, 100},  // 4000 pixels a metre
};

// The test that writes and the child that reads share nothing but the folder and this name, so
// both must build it here.
std::string SavedName(size_t index)
{
    return "saved" + std::to_string(index) + ".bin";
}

// The child: loads each stream the test saved in MARDEL_OLE_FOLDER, with no
// server of the class running, and draws it; 0 when each drew the red pattern.
int DrawSavedPresentations()
{
    // The child runs outside the fixture, so it resets the user state and registers a document
    // itself. Its exit status tells the stage that failed: 2 for the setup, 3 for a load, 4 for a
    // picture or its deletion, 5 for revoking the document.
    WinplatTestResetUser();
    const char* folder = getenv("MARDEL_OLE_FOLDER");
    LHCLIENTDOC document = 0;
    if (!folder || OleRegisterClientDoc("Container", "FRESH.DOC", 0, &document) != OLE_OK)
        return 2;
    RecordingClient client;
    for (size_t i = 0; i < std::size(kPresentations); ++i) {
        std::ifstream in(std::string(folder) + "/" + SavedName(i), std::ios::binary);
        MemoryStream stream;
        // A file that could not be opened leaves the bytes empty; the load then fails and the
        // child ends with 3.
        stream.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        LPOLEOBJECT object = nullptr;
        if (OleLoadFromStream(&stream, "StdFileEditing", &client, document, "Loaded", &object) != OLE_OK)
            return 3;
        Pattern drawn = Drawn(object);
        bool same = drawn == Expected(kRed) && object->lpvtbl->EnumFormats(object, 0) == kPresentations[i].format;
        // The parent learns only the exit status, so the colours and the draw status go to stderr
        // to show which row differed and how.
        if (!same)
            fprintf(stderr, "%s: %06x %06x %06x status %d\n", kPresentations[i].command,
                    static_cast<unsigned>(drawn.left), static_cast<unsigned>(drawn.topRight),
                    static_cast<unsigned>(drawn.bottomRight), drawn.status);
        // OleDelete stands first in the condition so that the object is deleted even when its
        // picture was wrong.
        if (OleDelete(object) != OLE_OK || !same)
            return 4;
    }
    return OleRevokeClientDoc(document) == OLE_OK ? 0 : 5;
}
// Constructed during static initialisation, so the name is registered before main when
// RunTestChild starts this program again with it in MARDEL_TEST_CHILD.
TestChildRegistration drawSavedPresentations("ole-draw-saved-presentations", DrawSavedPresentations);

TEST_F(OlePresentation, BitmapAndDibPicturesAreDrawnMeasuredHandedOutAndDrawnAgainInAFreshProcess)
{
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    // OleCreate only begins the work here. The object is ready once the client hears OLE_RELEASE,
    // and the 0 passed to AwaitRelease is the number of releases heard before the call.
    ASSERT_EQ(OleCreate("StdFileEditing", &client, "TestShape", document_, "Shape #1", &object, olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(0));
    const OLECLIPFORMAT native = static_cast<OLECLIPFORMAT>(RegisterClipboardFormat("Native"));

    for (size_t i = 0; i < std::size(kPresentations); ++i) {
        const Presentation& p = kPresentations[i];
        SCOPED_TRACE(p.command);
        ASSERT_TRUE(Tell(p.command));
        // The count must be exact: row 0 waits for 1 and row 4 for 5. A second notification for
        // one command would overshoot the number and let the wait run out.
        ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_CHANGED) == static_cast<int>(i) + 1; }));
        EXPECT_EQ(Drawn(object), Expected(kRed));
        EXPECT_EQ(object->lpvtbl->EnumFormats(object, 0), p.format);
        // EnumFormats continues after the format it is given, so this checks both that Native is
        // still offered and that it follows the picture's format.
        EXPECT_EQ(object->lpvtbl->EnumFormats(object, static_cast<OLECLIPFORMAT>(p.format)), native);

        RECT bounds{};
        ASSERT_EQ(OleQueryBounds(object, &bounds), OLE_OK);
        // A zero in the table means the picture carries no size of its own, so its 8 by 4 pixels
        // are measured at the display's resolution.
        EXPECT_EQ(bounds.right, p.right ? p.right : ScreenExtent(8));
        EXPECT_EQ(bounds.bottom, p.bottom ? p.bottom : ScreenExtent(4));

        HANDLE data = 0;
        EXPECT_EQ(OleGetData(object, CF_METAFILEPICT, &data), OLE_ERROR_FORMAT);
        // The handle is read but not freed: in OLE 1 an answer of OLE_OK leaves the data with the
        // library.
        ASSERT_EQ(OleGetData(object, static_cast<OLECLIPFORMAT>(p.format), &data), OLE_OK);
        if (p.format == CF_DIB) {
            // The size is asserted before the block is read as a header, since a shorter block
            // would be read past its end.
            ASSERT_GE(GlobalSize(data), sizeof(BITMAPINFOHEADER));
            const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data));
            EXPECT_EQ(header->biBitCount, p.bits);
            EXPECT_EQ(header->biWidth, 8);
            EXPECT_EQ(header->biHeight, 4);
            GlobalUnlock(data);
        } else {
            BITMAP info{};
            ASSERT_EQ(GetObject(data, sizeof(info), &info), static_cast<int>(sizeof(info)));
            EXPECT_EQ(info.bmWidth, 8);
            EXPECT_EQ(info.bmHeight, 4);
            // Bitmap dimensions count tenths of a millimetre, so 200 by 100 is the same 20 by 10
            // mm that the bounds above report as 2000 by 1000.
            EXPECT_EQ(GetBitmapDimension(static_cast<HBITMAP>(data)), MAKELONG(200, 100));
        }

        MemoryStream stream;
        ASSERT_EQ(OleSaveToStream(object, &stream), OLE_OK);
        // The file object lives for one pass of the loop, so it is flushed and closed well before
        // the child opens the file.
        std::ofstream saved(shapes_.file(SavedName(i)), std::ios::binary);
        saved.write(reinterpret_cast<const char*>(stream.bytes.data()),
                    static_cast<std::streamsize>(stream.bytes.size()));
    }

    // Back to a metafile: what was handed out in the bitmap's format goes.
    ASSERT_TRUE(Tell("present metafile"));
    // One change for each of the five rows and one for the metafile make 6.
    int changes = static_cast<int>(std::size(kPresentations)) + 1;
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_CHANGED) == changes; }));
    EXPECT_EQ(object->lpvtbl->EnumFormats(object, 0), CF_METAFILEPICT);
    HANDLE dib = 0;
    EXPECT_EQ(OleGetData(object, CF_DIB, &dib), OLE_ERROR_FORMAT);
    // The server has to be gone before the child runs, otherwise the child could not show that the
    // saved picture draws without it. The logged exit is awaited because the command is carried
    // out in another process.
    ASSERT_TRUE(Tell("close"));
    ASSERT_TRUE(AwaitLogged("exit"));
    EXPECT_EQ(OleDelete(object), OLE_OK);

    // The variable must be set before RunTestChild, which passes on the environment as it stands
    // at the spawn.
    setenv("MARDEL_OLE_FOLDER", shapes_.path().c_str(), 1);
    EXPECT_EQ(RunTestChild("ole-draw-saved-presentations"), 0);
}

TEST_F(OlePresentation, StaticCopiesKeepTheBitmapPicture)
{
    std::string path = ShapeFile("STATIC.TSH", kBlue);
    StartServer({path});
    // The server logs its process id when ready, and a command is sent only after that line has
    // appeared.
    ASSERT_TRUE(AwaitLogged("ready " + std::to_string(servers_.back())));
    RecordingClient client;
    for (const char* command : {"present dib 8", "present bitmap"}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(Tell(command));
        // The copy follows the change of presentation, so the clipboard holds the picture this
        // pass is about.
        ASSERT_TRUE(Tell("copy"));
        UINT format = strcmp(command, "present bitmap") == 0 ? CF_BITMAP : CF_DIB;

        LPOLEOBJECT pasted = nullptr;
        LPOLEOBJECT embedded = nullptr;
        ASSERT_TRUE(OpenClipboard(0));
        // Both objects are made from one clipboard opening. The checks up to CloseClipboard are
        // EXPECTs, because an ASSERT failing here would leave the test with the clipboard still
        // open.
        EXPECT_EQ(OleCreateFromClip("Static", &client, document_, "Static", &pasted, olerender_draw, 0), OLE_OK);
        EXPECT_EQ(OleCreateFromClip("StdFileEditing", &client, document_, "Embedded", &embedded, olerender_draw, 0),
                  OLE_OK);
        CloseClipboard();
        ASSERT_NE(pasted, nullptr);
        ASSERT_NE(embedded, nullptr);
        LPOLEOBJECT converted = nullptr;
        // Conversion makes a further object and leaves the embedded one in place, which is why
        // three objects are deleted at the end of the pass.
        ASSERT_EQ(OleObjectConvert(embedded, "Static", &client, document_, "Converted", &converted), OLE_OK);

        for (LPOLEOBJECT picture : {pasted, converted}) {
            EXPECT_EQ(Drawn(picture), Expected(kBlue));
            EXPECT_EQ(picture->lpvtbl->EnumFormats(picture, 0), format);
            // Zero ends the enumeration: a static picture offers its own format and no Native data
            // after it.
            EXPECT_EQ(picture->lpvtbl->EnumFormats(picture, static_cast<OLECLIPFORMAT>(format)), 0);
            EXPECT_EQ(OleQueryProtocol(picture, "StdFileEditing"), nullptr);
            MemoryStream stream;
            ASSERT_EQ(OleSaveToStream(picture, &stream), OLE_OK);
            LPOLEOBJECT loaded = nullptr;
            // The stream just written can be read at once, because Put appends to the bytes
            // without moving the read position, which is still 0.
            ASSERT_EQ(OleLoadFromStream(&stream, "Static", &client, document_, "Loaded", &loaded), OLE_OK);
            EXPECT_EQ(Drawn(loaded), Expected(kBlue));
            EXPECT_EQ(OleDelete(loaded), OLE_OK);
        }
        for (LPOLEOBJECT made : {pasted, embedded, converted})
            EXPECT_EQ(OleDelete(made), OLE_OK);
    }
}

TEST_F(OlePresentation, ServerOfferingADamagedBitmapIsAnsweredWithTheErrorAndThePictureStays)
{
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_EQ(OleCreate("StdFileEditing", &client, "TestShape", document_, "Shape #2", &object, olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(client.AwaitRelease(0));
    ASSERT_TRUE(Tell("present dib 4"));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(OLE_CHANGED) == 1; }));

    ASSERT_TRUE(Tell("present damaged"));  // the news is not sent: the picture cannot be taken
    ASSERT_EQ(OleUpdate(object), OLE_WAIT_FOR_RELEASE);
    // The release from OleCreate was the first, so the update's end is the second. The release
    // error is asked for only after that, when the operation has finished.
    ASSERT_TRUE(client.AwaitRelease(1));
    EXPECT_EQ(OleQueryReleaseError(object), OLE_ERROR_REQUEST_PICT);
    EXPECT_EQ(client.Count(OLE_CHANGED), 1);
    EXPECT_EQ(Drawn(object), Expected(kRed));
    // The data is checked besides the pixels: its 4 bits a pixel show that the DIB from before the
    // refused update is still the one handed out.
    HANDLE data = 0;
    ASSERT_EQ(OleGetData(object, CF_DIB, &data), OLE_OK);
    EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(GlobalLock(data))->biBitCount, 4);
    GlobalUnlock(data);
    EXPECT_EQ(OleDelete(object), OLE_OK);
}

// A packed 8 by 4 DIB of 8 bits: the red pattern.
std::vector<uint8_t> GoodDib()
{
    // The size is 40 bytes of header, 1024 of colour table and 32 of pixels, 1096 in all. The
    // vector starts zeroed, so the fields not set below stay 0: no compression, and a colour count
    // that means the full 256 entries.
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 256 * 4 + 8 * 4);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = 8;
    header->biHeight = 4;
    header->biPlanes = 1;
    header->biBitCount = 8;
    uint8_t* table = dib.data() + sizeof(BITMAPINFOHEADER);
    // Table entries are four bytes in the order blue, green, red, reserved, so byte 4 * 1 + 2 is
    // the red of entry 1.
    table[4 * 1 + 2] = 0xFF;  // entry 1 red, entry 0 black
    uint8_t* rows = table + 256 * 4;
    for (int y = 0; y < 4; ++y) {
        // A DIB with positive height stores its bottom row first, hence 3 - y. The pixel at x = 5,
        // y = 0 goes to byte 8 * 3 + 5 = 29 and is black; at y = 3 it goes to byte 5 and is red.
        // Eight one-byte pixels already fill a multiple of four, so rows need no padding.
        for (int x = 0; x < 8; ++x)
            rows[8 * (3 - y) + x] = (x >= 4 && y < 2) ? 0 : 1;
    }
    return dib;
}

void Put32(std::vector<uint8_t>* bytes, size_t offset, uint32_t value)
{
    // Copied bytewise, so the offset need not be aligned. The caller keeps offset + 4 within the
    // vector, which is not checked.
    memcpy(bytes->data() + offset, &value, 4);
}

// The caller owns the returned block and frees it. The contents are copied under a lock because a
// moveable block has an address only while locked.
HGLOBAL BlockOf(const std::vector<uint8_t>& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

TEST_F(OlePresentation, DamagedBitmapHeadersAreRefusedFromEveryPlaceTheyCome)
{
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>*)> apply;
    };
    // Offsets are those of BITMAPINFOHEADER: 0 size, 4 width, 8 height, 12 planes, 14 bits a
    // pixel, 16 compression, 32 colours used. Each entry breaks one rule and leaves the rest
    // valid, so a refusal points to that rule. For example, 4000 rows of 8 bytes need 32000 bytes
    // where 32 are present.
    const Damage damages[] = {
        {"a header of another size", [](auto* d) { Put32(d, 0, 12); }},
        {"no width", [](auto* d) { Put32(d, 4, 0); }},
        {"rows top down", [](auto* d) { Put32(d, 8, static_cast<uint32_t>(-4)); }},
        {"two planes", [](auto* d) { (*d)[12] = 2; }},
        {"16 bits a pixel", [](auto* d) { (*d)[14] = 16; }},
        {"compressed", [](auto* d) { Put32(d, 16, 1); }},
        {"more colours than 8 bits hold", [](auto* d) { Put32(d, 32, 300); }},
        {"more rows than the bytes", [](auto* d) { Put32(d, 8, 4000); }},
        {"huge", [](auto* d) {
             // At one byte a pixel these sides ask for 900,000,000 bytes, against the 32 that
             // follow the colour table.
             Put32(d, 4, 30000);
             Put32(d, 8, 30000);
         }},
        {"the last row missing", [](auto* d) { d->erase(d->end() - 8, d->end()); }},
        {"no more than a header's start", [](auto* d) { d->erase(d->begin() + 20, d->end()); }},
    };

    // The object the container has: it keeps its picture through every refusal.
    RecordingClient client;
    OleStoredObject good;
    good.type = OleStoredType::Static;
    good.picture.format = kOlePictureDib;
    good.picture.bits = GoodDib();
    MemoryStream stream;
    stream.bytes = EncodeStoredObject(good);
    LPOLEOBJECT object = nullptr;
    ASSERT_EQ(OleLoadFromStream(&stream, "Static", &client, document_, "Good", &object), OLE_OK);
    ASSERT_EQ(Drawn(object), Expected(kRed));

    OleMessage data;
    data.kind = OleMessageKind::Data;
    data.conversation = 5;
    data.reason = OleDataReason::Changed;
    data.hasPicture = true;
    data.picture = good.picture;
    OleMessage decoded;
    // The undamaged message must decode first; otherwise every refusal in the loop could come from
    // a mistake in the message itself.
    ASSERT_TRUE(DecodeOleMessage(EncodeOleMessage(data), &decoded));

    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Each pass starts from a new GoodDib, because the damages change and shorten the vector
        // in place.
        std::vector<uint8_t> bits = GoodDib();
        damage.apply(&bits);

        OleMessage message = data;
        message.picture.bits = bits;
        EXPECT_FALSE(DecodeOleMessage(EncodeOleMessage(message), &decoded));

        OleStoredObject stored = good;
        stored.picture.bits = bits;
        MemoryStream damagedStream;
        damagedStream.bytes = EncodeStoredObject(stored);
        LPOLEOBJECT loaded = nullptr;
        EXPECT_EQ(OleLoadFromStream(&damagedStream, "Static", &client, document_, "Damaged", &loaded),
                  OLE_ERROR_STREAM);
        EXPECT_EQ(loaded, nullptr);

        // The same bytes now arrive as a global block. After the refusal the test still frees the
        // block itself, and the picture drawn next must be the one loaded before the loop.
        HGLOBAL block = BlockOf(bits);
        EXPECT_EQ(OleSetData(object, CF_DIB, block), OLE_ERROR_DATATYPE);
        GlobalFree(block);
        EXPECT_EQ(Drawn(object), Expected(kRed));
    }

    // A bitmap's picture that claims a metafile's mapping or extents is refused too.
    OleMessage extents = data;
    extents.picture.xExt = 100;
    EXPECT_FALSE(DecodeOleMessage(EncodeOleMessage(extents), &decoded));
    EXPECT_EQ(OleDelete(object), OLE_OK);
}

TEST_F(OlePresentation, StreamsSavedBeforeBitmapsStillLoadAsMetafilePictures)
{
    // Version 1 had no format field before the picture.
    const uint16_t metafile[] = {1, 9, 0x300, 12, 0, 0, 3, 0, 0, 3, 0, 0};
    OleStoredObject stored;
    stored.type = OleStoredType::Static;
    // The metafile is 12 words, a 9-word header and the 3-word end record, which gives the 24
    // bytes used here and in the offset below.
    stored.picture = {8, 2540, 2540, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(metafile),
                                                          reinterpret_cast<const uint8_t*>(metafile) + 24)};
    std::vector<uint8_t> bytes = EncodeStoredObject(stored);
    // The offset is counted back from the end: 24 bytes of metafile, then 4 and 6 bytes of fields
    // before them, then the 2-byte format. The assertion that follows catches a layout in which
    // this no longer holds.
    size_t format = bytes.size() - 24 - 4 - 6 - 2;
    ASSERT_EQ(bytes[format], CF_METAFILEPICT);
    auto at = bytes.begin() + static_cast<std::ptrdiff_t>(format);
    bytes.erase(at, at + 2);
    // The version's low byte is at offset 4, ahead of the erased field, so the erasure has not
    // moved it.
    bytes[4] = 1;
    MemoryStream stream;
    stream.bytes = bytes;
    RecordingClient client;
    LPOLEOBJECT object = nullptr;
    ASSERT_EQ(OleLoadFromStream(&stream, "Static", &client, document_, "Old", &object), OLE_OK);
    EXPECT_EQ(object->lpvtbl->EnumFormats(object, 0), CF_METAFILEPICT);
    RECT bounds{};
    ASSERT_EQ(OleQueryBounds(object, &bounds), OLE_OK);
    // The extent also shows that the fields after the removed format are read from the right
    // place.
    EXPECT_EQ(bounds.right, 2540);
    EXPECT_EQ(OleDelete(object), OLE_OK);
}


// A picture the container records into a metafile of its own lands in its
// bounds wherever and at whatever size that metafile is played later.
std::vector<COLORREF> PlayedRecording(LPOLEOBJECT object, const std::vector<POINT>& points, OLESTATUS* status)
{
    HDC recording = CreateMetaFile(nullptr);
    SetWindowOrg(recording, 0, 0);
    SetWindowExt(recording, 200, 200);
    // The bounds are the lower right quarter of a 200 by 200 window, so a picture that ignored
    // them would show up at points outside it.
    RECT bounds = {100, 100, 200, 200};
    RECT window = {0, 0, 200, 200};
    *status = OleDraw(object, recording, &bounds, &window, 0);
    HMETAFILE metafile = CloseMetaFile(recording);

    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetMapMode(dc, MM_ANISOTROPIC);
    // The recorded window of 200 maps onto 40 pixels, a fifth of the size, so bounds of 100 to 200
    // land on pixels 20 to 40. The anisotropic mode must be set first, since MM_TEXT ignores these
    // extents.
    SetViewportExt(dc, 40, 40);
    PlayMetaFile(dc, metafile);
    // Back to one unit per pixel, so that GetPixel takes the points as device pixels.
    SetMapMode(dc, MM_TEXT);
    std::vector<COLORREF> colours;
    for (const POINT& point : points)
        colours.push_back(GetPixel(dc, point.x, point.y));
    // A bitmap cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteMetaFile(metafile);
    return colours;
}

std::vector<uint8_t> RedSquareMetafile()
{
    HDC dc = CreateMetaFile(nullptr);
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, 100, 100);
    HBRUSH brush = CreateSolidBrush(kRed);
    // The pen is red as well, because Rectangle outlines with the current pen and the default one
    // would leave a black edge.
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, 0, 0, 100, 100);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    HMETAFILE metafile = CloseMetaFile(dc);
    DeleteObject(brush);
    DeleteObject(pen);
    // GetMetaFileBits turns the metafile into a global memory block and the old handle is no
    // longer used, so the block is the one thing left to free.
    HGLOBAL bits = GetMetaFileBits(metafile);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(bits));
    std::vector<uint8_t> bytes(p, p + GlobalSize(bits));
    GlobalUnlock(bits);
    GlobalFree(bits);
    return bytes;
}

TEST_F(OlePresentation, PicturesRecordedIntoAMetafileLandInTheirBoundsWhenItIsPlayed)
{
    RecordingClient client;
    struct Case {
        const char* what;
        OlePicture picture;
        std::vector<POINT> points;
        std::vector<COLORREF> expected;
    };
    // The picture covers pixels 20 to 40 both ways. For the DIB a source pixel is then 2.5 by 5,
    // so (35, 25) falls on column 6 of row 1, which is black, and (35, 35) on row 3, which is red.
    // Points with a coordinate under 20 must keep the white background.
    const Case cases[] = {
        {"a metafile picture", {8, 2540, 2540, RedSquareMetafile()}, {{30, 30}, {22, 22}, {10, 10}, {30, 15}, {15, 30}},
         {kRed, kRed, RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)}},
        {"a DIB", {0, 0, 0, GoodDib(), kOlePictureDib}, {{25, 30}, {35, 25}, {35, 35}, {10, 10}},
         {kRed, kBlack, kRed, RGB(255, 255, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OleStoredObject stored;
        stored.type = OleStoredType::Static;
        stored.picture = c.picture;
        MemoryStream stream;
        stream.bytes = EncodeStoredObject(stored);
        LPOLEOBJECT object = nullptr;
        ASSERT_EQ(OleLoadFromStream(&stream, "Static", &client, document_, "Recorded", &object), OLE_OK);
        OLESTATUS status = OLE_ERROR_GENERIC;
        // This call also fills in status, so it has to come before the check of it.
        EXPECT_EQ(PlayedRecording(object, c.points, &status), c.expected);
        EXPECT_EQ(status, OLE_OK);
        EXPECT_EQ(OleDelete(object), OLE_OK);
    }
}

} // namespace
