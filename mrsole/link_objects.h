// What the Links dialog does to one linked OLE object of the drawing: its
// backup (for Cancel), its update option, its link data and the document it
// links to.
#pragma once

#include <cstdint>
#include <vector>

#include "win/ole.h"
#include "win/types.h"

namespace mrsole {

constexpr int16_t kAutomaticButton = 301;
constexpr int16_t kManualButton = 302;

void BackupLinkObject(int16_t objectId);
void RestoreLinkObject(int16_t objectId);
// 301 automatic, 302 manual.
void SetLinkUpdateOption(int16_t objectId, int16_t button);
// The link's OLEOPT_UPDATE (0 always, 2 on call), 0 for other objects; -1
// when the library cannot say.
int16_t GetLinkUpdateOption(int16_t objectId);
// The object's (or its backup's) data in the format; the object owns it.
HANDLE GetOleObjectData(int16_t objectId, OLECLIPFORMAT format, int16_t fromBackup);
// 1 when set; ObjectLink data also becomes the record's link path.
int16_t SetOleObjectData(int16_t objectId, OLECLIPFORMAT format, HANDLE data);
// New link data with the document replaced by `path`, or 0 (an empty path).
HANDLE ReplaceLinkDocument(HANDLE linkData, const char* path);
// Offers to point the other links to previousPath at newPath.
void ChangeOtherLinkOccurrences(const char* previousPath, const char* newPath);

// The linked objects of the drawing, as _EnumSelItems lists them.
std::vector<int16_t> DocumentLinkedObjects();

// The ObjectLink clipboard format.
OLECLIPFORMAT ObjectLinkFormat();
// The three strings of link data (class, document, item); false when the
// block is not link data.
bool ReadLinkData(HANDLE data, char* className, char* document, char* item, size_t size);
// New link data of the three strings (shareable), shrunk to its length.
HANDLE MakeLinkData(const char* className, const char* document, const char* item);

} // namespace mrsole
