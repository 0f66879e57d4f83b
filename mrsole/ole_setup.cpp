// The library's one-time set-up at program start, and the accessors of its
// state that the program reads.
#include <cstring>

#include "mrsole/ole_core.h"
#include "mrsole/ole_objects.h"
#include "mrsole/ole_setup.h"
#include "mrsole/registration.h"
#include "win/user.h"

namespace mrsole {

namespace {

constexpr int16_t kCaptionString = 10000;

} // namespace

int16_t _InitOLEStuff(const char* commandLine, int16_t showCommand)
{
    (void)commandLine;
    OleLibraryState& state = OleState();
    RegisterOleClassKeys();
    LoadString(OleLibraryInstance(), kCaptionString, state.caption, sizeof state.caption);
    InitClient();
    strcpy(state.caption, "Mardel");
    return showCommand;
}

} // namespace mrsole
