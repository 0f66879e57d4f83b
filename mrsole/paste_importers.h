// The importers of Paste: each reads one clipboard format and makes objects of
// it. Clipboard data comes from other programs: every length is checked.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/gdi.h"

namespace mrsole {

// The new object's id (selected when `select`), 0 after a failure.
int16_t PasteMetafileObject(int16_t select);
int16_t PasteDIB(int16_t select);
int16_t PasteTextObject(int16_t select);

// 0 when the tool took the picture (or is missing), 1 without data.
int16_t PasteMetafileThroughTool();

// 1 when pasted, 0 after a reported failure (0 without data for points).
int16_t PasteGuides();
int16_t PasteRulers();
int16_t PasteBezierPoints();
void PasteRulersScaled();

// The ratio of a ruler record's drawing scale in inches per inch.
long double RulerScaleFactor(const uint8_t* record);

// The rectangle of a metafile's first SetWindowOrg and SetWindowExt records
// (left, top, right, bottom); false when the metafile is damaged.
bool MetafileWindowRect(const uint8_t* bits, uint32_t size, RECT* out);

// The bytes of a packed DIB its header describes (header, colours, rows);
// 0 for a header this program cannot take.
uint32_t PackedDIBSize(const BITMAPINFOHEADER& header, uint16_t* colours, uint32_t* rowBytes);

} // namespace mrsole
