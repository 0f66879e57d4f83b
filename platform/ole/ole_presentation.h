// Internal to OLE: presentations as the data of this process (a
// CF_METAFILEPICT block, a packed DIB block or a bitmap) and back, played
// into a device context, and measured.
#pragma once

#include "platform/ole/ole_wire.h"
#include "win/ole.h"

// Whether the format is one a presentation can have.
bool OleIsPictureFormat(UINT format);
// The picture as new data of its format; 0 when it has none or it cannot be made.
HANDLE OlePictureToData(const OlePicture& picture);
// The picture of data of a presentation format; false when the data is not
// such a picture (a damaged bitmap header is refused here).
bool OlePictureFromData(UINT format, HANDLE data, OlePicture* picture);
// The first presentation the object renders: a metafile, else a DIB, else a
// bitmap. The data the object gives is freed here.
bool OlePictureOfObject(LPOLEOBJECT object, OlePicture* picture);
// Plays a metafile (made once into *played and kept by the caller) or
// stretches a bitmap into `bounds` of the device context; `window` is the
// window of a metafile being recorded into, null for any other device.
OLESTATUS OlePictureDraw(const OlePicture& picture, HMETAFILE* played, HDC dc, const RECT* bounds,
                         const RECT* window);
// The picture's extents in HIMETRIC (right and bottom); false when it has none.
bool OlePictureExtents(const OlePicture& picture, RECT* bounds);
