// A small scanner over the raw text of a PostScript Printer Description file:
// main keywords (matched as prefixes, so a search key may carry an option
// keyword), option keywords with their translation strings, and quoted
// values. It answers the few questions the PostScript page set-up asks and
// fills that dialog's combo boxes.
//
// The file is outside bytes: every read stops at the data's size and every
// copy at its buffer's, so a damaged file gives empty or partial answers.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "core/memory.h"
#include "win/types.h"

// Buffer sizes, the NUL included.
constexpr int32_t kPPDOptionSize = 256;
constexpr int32_t kPPDInvocationSize = 512;
constexpr int32_t kPPDWorkSize = 2048;
constexpr int32_t kPPDNameSize = 128;

// The whole file in a handle the caller disposes; 0 after "Error opening the
// PPD file." or "Out of Memory" (files above 65,532 bytes do not fit), and 0
// without a word for an empty file.
Handle LoadPPDFile(const char* path);

// The position just after `key` at the start of an entry at or after
// `start`, or -1. Comment entries and quoted values are passed over.
int32_t PPDFindKey(const char* data, int32_t size, int32_t start, const char* key);
// From position: spaces and tabs skipped, then the text up to a colon or a
// line end into out (cut to outSize - 1, NUL-terminated); answers the
// position of that colon or line end.
int32_t PPDReadOption(const char* data, int32_t size, int32_t position, char* out, int32_t outSize);
// From position: spaces and tabs skipped; at a line end or the end, count 0.
// Otherwise the character there (the opening quote) is passed and the text up
// to the closing quote (or the end) goes into out, cut to outSize and not
// NUL-terminated; answers the closing quote's position.
int32_t PPDReadQuoted(const char* data, int32_t size, int32_t position, char* out, int32_t outSize,
                      int32_t* count);
// The next blank-separated token of value[*position .. limit) as a number;
// *position moves past it. 0 when there is none.
Fixed PPDReadNumber(const char* value, uint16_t* position, int32_t limit);

// The option keyword of the "PageSize" entry whose keyword or translation
// is name (kPPDOptionSize); 0 found, -1 not.
int16_t PPDFindPageSizeKeyword(Handle ppd, const char* name, char* keyword);
// The page size's PostScript code (kPPDInvocationSize, NUL-terminated;
// emptied when there is none); 0 / -1.
int16_t PPDGetPageSizeInvocation(Handle ppd, const char* name, char* out);
// The page size's imageable area: left = llx, top = lly, right = urx, bottom
// = ury (PostScript units, y upwards); out unchanged when none; 0 / -1.
int16_t PPDGetImageableArea(Handle ppd, const char* name, LongRect* out);
// The page size's paper: h width, v height; (0, 0) when none; 0 / -1.
int16_t PPDGetPaperDimension(Handle ppd, const char* name, LongPt* out);
// The "NickName" value as it stands (kPPDNameSize); empty when absent.
void PPDGetNickName(Handle ppd, char* out);
// 1 when "ColorDevice" begins with T or t.
int16_t PPDIsColorDevice(Handle ppd);

// The page-size combo: every "PageSize" display name, the default selected
// (its name into selected, kPPDOptionSize), its imageable area and its
// invocation (kPPDInvocationSize). -1 without "DefaultPageSize".
int16_t FillPageSizeList(HWND dialog, Handle ppd, LongRect* imageable, char* invocation, int16_t combo,
                         char* selected);
// The halftone combo: the screens of the default separation's family. -1
// without "DefaultColorSep".
int16_t FillColorSepList(HWND dialog, int16_t combo, Handle ppd, char* selected);

// A combo filled item by item and then sized to its widest item (text
// measured up to a slash) and as tall as its items.
void BeginComboList(HWND dialog, int16_t id);
void AddComboItem(HWND dialog, int16_t id, const char* text);
// Sizes the combo, then selects the last item whose text is text (item 0
// when none is, or for null).
void SelectComboItem(HWND dialog, int16_t id, const char* text);
