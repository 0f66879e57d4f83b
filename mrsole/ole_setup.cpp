// The library's one-time set-up at program start, and the accessors of its
// state that the program reads.
#include <cstring>

#include <cstdio>

#include "mrsole/change_link.h"
#include "mrsole/ole_core.h"
#include "mrsole/ole_objects.h"
#include "mrsole/ole_setup.h"
#include "mrsole/registration.h"
#include "win/user.h"

namespace mrsole {

namespace {

// Registers the class keys, loads the strings and starts the client at program start, handing the
// show command back unchanged. Separately, it builds an object's label by joining a verb to the
// readable form of its class name.
constexpr int16_t kEditVerbString = 11001;
constexpr int16_t kPlayVerbString = 11002;
constexpr int kVerbBytes = 16;

} // namespace

int16_t _InitOLEStuff(const char* commandLine, int16_t showCommand)
{
    (void)commandLine;
    OleLibraryState& state = OleState();
    RegisterOleClassKeys();
    LoadOleStrings();
    InitClient();
    strcpy(state.caption, "Mardel");
    return showCommand;
}

void _ClassName(char* out, int16_t objectId)
{
    if (out == nullptr)
        return;
    // Cleared first, so an object without a record gives an empty string.
    out[0] = '\0';
    const OleObjectRecord* record = OleRecordOf(objectId);
    if (record == nullptr)
        return;
    LPOLEOBJECT object = OleObjectOfKey(record->currentObject);
    // Without a live object the protocol cannot be asked, so the edit verb is used.
    bool plays = object != nullptr && OleQueryProtocol(object, "StdExecute") != nullptr;
    char verb[kVerbBytes] = "";
    LoadString(OleLibraryInstance(), plays ? kPlayVerbString : kEditVerbString, verb, sizeof verb);
    // The record's 44 bytes may be full with no terminator; the copy has 45 to add one.
    char className[sizeof record->className + 1] = "";
    snprintf(className, sizeof className, "%.*s", static_cast<int>(sizeof record->className), record->className);
    char readable[300] = "";
    QueryRegValue(readable, className);
    sprintf(out, "%s%s", verb, readable);
}

} // namespace mrsole
