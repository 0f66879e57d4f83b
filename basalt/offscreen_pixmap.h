// COffscrnPixMap: a pixel image tied to a rectangle of the drawing. Its pixels
// are either a PaintObjectData block (a DIB map), in a private handle or in a
// paint object's data, or a device bitmap of the screen's format (a device
// map, `bitmap` nonzero, no block).
//
// The virtual slots continue CStorageObject's (0-14) from 15 to 84 in a fixed
// order that the program's own tables and subclasses rely on: never reorder
// them. The device-context, port and drawing operations (MakeOffDC to DrawDev)
// belong with the drawing port; offscreen_pixmap_port.cpp holds them.
#pragma once

#include <cstdint>

#include "basalt/cstorage_object.h"
#include "basalt/paint_object_data.h"
#include "core/long_geometry.h"
#include "shell/palettes/color_model.h"
#include "win/types.h"

struct GrafPort;
struct DrawPort;

// A window point of 16-bit coordinates, x first (the low word of a packed
// 32-bit point).
struct Point {
    int16_t x;
    int16_t y;
};

// IOffPixMap flags: bit 31 a device map, bit 30 leave the new pixels as they
// are; bits 16-23 the colour-table kind and bits 0-15 a count, as
// IPixMapCTable takes them.
constexpr uint32_t kPixMapDeviceFlag = 0x80000000u;
constexpr uint32_t kPixMapNoClearFlag = 0x40000000u;

constexpr int32_t ColorTableRequest(int kind, int count)
{
    return static_cast<int32_t>((static_cast<uint32_t>(kind) << 16) | static_cast<uint16_t>(count));
}

class COffscrnPixMap : public CStorageObject {
public:
    // slot 0: ends every bracket, deletes the device context and bitmap, then
    // releases the storage (or unlocks a paint object's data)
    void Dispose() override;
    // slot 1: a private, idle copy
    int16_t Copy(void* source) override;
    // slot 4: a view of a paint object's data, or a map the object is drawn into
    int16_t IFromMardelObj(int16_t objectId) override;

    // slot 15: 0, -1 (no size, unsupported depth, no bitmap) or a storage error
    virtual int16_t IOffPixMap(LongRect* bounds, int16_t depth, int16_t width, int16_t height,
                               RGBColor* fill, int32_t flags);
    // slot 16: the window rectangle rect (0, 0, 1, 1 when none)
    virtual int16_t IOffscrnPixMap(RECT* rect, int16_t depth, int16_t unused1, RGBColor* fill,
                                   int16_t unused2, signed char unused3);
    // slots 17-26: device context, brackets and space conversions
    virtual int16_t MakeOffDC();
    virtual int16_t DeleteOffDC();
    virtual int16_t BeginBitModify();
    virtual int16_t EndBitModify();
    virtual int16_t BeginOffscreen();
    virtual int16_t EndOffscreen();
    virtual int16_t PointFromPortSpace(Point* pt);
    virtual int16_t PointToPortSpace(Point* pt);
    virtual int16_t RectFromMardelSpace(RECT* out, LongRect* r);
    virtual int16_t RectToMardelSpace(RECT* r, LongRect* out);
    // slot 27: a new pixel size without the old image: 0, -1 or -2
    virtual int16_t ResizePixMap(int16_t width, int16_t height, LongRect* bounds);
    // slot 28
    virtual void SetBound(LongRect* r);
    // slot 29: new bounds keeping every old pixel at its place; 0 or -1
    virtual int16_t ExpandBound(LongRect* r);
    // slot 30: the image scaled to new bounds; 0 or -1
    virtual int16_t StrechBound(LongRect* r);
    // slot 31: 0, -1 or a storage error
    virtual int16_t IPixMapCTable(int32_t request, signed char resize);
    // slot 32: the first entry nearest to colour
    virtual int32_t GetNearestColor(RGBColor* color);
    // slot 33: the new object id, 0 or -1
    virtual int16_t ConvertToMardelObj();
    // slot 34
    virtual int16_t ResetBounds(LongRect* r, signed char clear);
    // slot 35
    virtual int16_t ResetFactoredBounds(RECT* r, signed char clear);
    // slot 36
    virtual void GetBound(LongRect* out);
    // slot 37
    virtual RECT* GetFactoredBounds(RECT* out);
    // slot 38
    virtual void OffsetFactoredBounds(int16_t dh, int16_t dv);
    // slot 39
    virtual RECT* SetFRect(RECT* r);
    // slots 40-41: the transfer mode
    virtual int32_t GetCopyMode();
    virtual int32_t SetCopyMode(int32_t mode);
    // slot 42
    virtual void GetFillColor(RGBColor* out);
    // slot 43
    virtual void SetFillColor(RGBColor* color);
    // slot 44: bytes of the block, 0 for a device map
    virtual int32_t CalcImageSize();
    // slot 45
    virtual int16_t GetPixelDepth();
    // slot 46: 0, 1 (failure) or -1 (device map)
    virtual int16_t SetPixelDepth(int16_t depth);
    // slot 47: x = width, y = height in pixels
    virtual POINT GetPixelCount();
    // slot 48: answers -1
    virtual int16_t SetPixelCount(POINT size, int16_t unused);
    // slot 49
    virtual int16_t GetCTableSize();
    // slot 50: 0, -1 or a storage error
    virtual int16_t SetCTableSize(uint16_t count);
    // slot 51
    virtual void GetCTableEntries(void* out, uint16_t first, uint16_t count, signed char asRGBColor);
    // slot 52
    virtual void SetCTableEntries(void* in, uint16_t first, uint16_t count, signed char asRGBColor);
    // slot 53: the index, or red | green << 8 | blue << 16 at depth 24; -1 outside
    virtual int32_t GetPixelValue(int32_t x, int32_t y);
    // slot 54
    virtual void GetSpotPixel(LongPt spot, RGBColor* out);
    // slot 55
    virtual void GetPixelColor(POINT p, RGBColor* out);
    // slot 56
    virtual void FillWithPattern(unsigned char* pattern, int16_t unused);
    // slot 57
    virtual void FillWithPixel(RGBColor* color);
    // slots 58-59: drawing the map into the current port
    virtual void Draw(LongRect* r, int16_t unused);
    virtual void DrawAll(int16_t unused);
    // slot 60
    virtual int16_t ClearImage();
    // slot 61: 0 left to right, 1 top to bottom, 2 both
    virtual int16_t FlipPixMap(int16_t direction);
    // slot 62: 0 or -1
    virtual int16_t RotatePixMap(Fixed degrees);
    // slot 63: answers 0
    virtual int16_t RotateFromObj(int16_t unused1, int32_t unused2);
    // slots 64-67: port hooks for subclasses
    virtual void ReleasePort();
    virtual int16_t CreatePort();
    virtual void InitNewPort(GrafPort* port);
    virtual int32_t PreparePort();
    // slot 68
    virtual int16_t RotateByDegreeAroundPt(RECT* scratch, int16_t degrees, LongPt* centre,
                                           int16_t unused);
    // slot 69
    virtual int16_t SetDepthAndDpi(int16_t depth, int16_t dpi, signed char resample);
    // slot 70: 0 or -1
    virtual int16_t Invert();
    // slot 71: 1 with the picture's pixel rectangle, 0 when there is none
    virtual int16_t MinPixRectangle(RECT* out);
    // slot 72
    virtual void DrawPartial(RECT* pixels, int32_t mode);
    // slot 73
    virtual void OutlineMap();
    // slot 74
    virtual int16_t AddColorToPix(RGBColor* color, int16_t deepen);
    // slot 75: 0 when absent
    virtual int16_t ColorInPixMap(RGBColor* color);
    // slot 76: 0 or -1
    virtual int16_t CopyMaskExtra(COffscrnPixMap* source, COffscrnPixMap* mask, RECT* sourceRect,
                                  int16_t mode);
    // slot 77
    virtual int16_t GetDpi();
    // slot 78: 0 or -1
    virtual int16_t SetDpi(int16_t dpi, int16_t resample);
    // slot 79: a new map of part r, or null
    virtual COffscrnPixMap* CreatePartialPix(LongRect* r);
    // slot 80
    virtual int32_t CopyTo(COffscrnPixMap* target, LongRect* from, LongRect* to, int16_t mode);
    // slots 81-84: screen transfers and device maps
    virtual void DumpToScreen(LongRect* r);
    virtual int16_t GetBitsFromScreen(HDC dc, RECT* r);
    virtual int16_t ConvertDevToDib();
    virtual void DrawDev(RECT* pixels, int32_t mode);

    LongRect bounds = {};
    int32_t copyMode = 0;
    RGBColor fillColor = {};
    HDC offDC = 0;
    HBITMAP bitmap = 0;
    int16_t reserved = 0;
    void* port = nullptr;
    void* maskProcs = nullptr;
    COffscrnPixMap* maskMap = nullptr;
    int16_t offscreenState = 0;
    RGBQUAD foreQuad = {};
    RGBQUAD backQuad = {};
    HBITMAP savedBitmap = 0;

protected:
    // The checked image of a DIB map; false for a device map, a map without
    // storage or a block that does not hold a sound image.
    bool Image(PixelImage* image);
    // The two directions of SetPixelDepth, inside its bracket; 0 or 1.
    int16_t RaiseDepth(int depth, const PixelImage& image);
    int16_t LowerDepth(int depth, const PixelImage& image, int16_t dither);
    static void WriteDepthHeader(PaintObjectData* header, int depth);
    void PutHeaderBack(const PaintObjectData& saved);
    // A field-by-field clone made in the library and deepened with Copy; null
    // when memory fails.
    COffscrnPixMap* Clone();
    // The map's own port, wherever it is kept, and the port of the view
    // around it (the current one when not drawing offscreen); null when none.
    DrawPort* OwnPort();
    DrawPort* OuterPort();
    // The own port's origin and scales from bounds and the pixel size.
    void SetPortView();
    // A 24-bit DIB map's mask and private port procedures, when missing.
    void MakeMask();
    void FreeMask();
    // The 1-bit image's table as its DC draws with it (black, white) or as
    // the map keeps it (white, black); other maps are left alone.
    void SetOneBitDrawingTable(bool drawing);
    // Closes and frees the own port (not current) and its owner reference.
    void FreePort(DrawPort* own);
    // Source pixels clipped to the image and their document rectangle; false
    // when nothing is left.
    bool SourceOf(RECT* pixels, int16_t width, int16_t height, RECT* source, LongRect* area);
};

// Makes a COffscrnPixMap block with its table set and no initialiser run;
// null when memory fails. The library makes its scratch maps this way.
COffscrnPixMap* MakeOffscrnPixMap();

// The number of colour-table entries a request asks for.
int32_t GetColorEntryCount(int32_t request);

// The map a port's ownerPixMap reference names; null for 0 or a released one.
COffscrnPixMap* PixMapOfPortOwner(uint32_t reference);

// Makes the destination white wherever the image is not white, before a
// transparent (OR) draw of an image with a colour table; does nothing at 24
// bits.
void EraseForSrcOrMode(HDC dc, RECT* dst, int16_t srcX, int16_t srcY, int16_t srcW, int16_t srcH,
                          PaintObjectData* data);
