// The registration database as the library uses it: the program's own class
// and document extension, the OLE server classes listed for Insert Object,
// readable class names and the file filters of Change Link.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace mrsole {

// Writes the program's class and extension entries that are missing.
void RegisterOleClassKeys();
// 1 (and the entries written) when the command line's first word is REGINIT.
int16_t _RegInitInstall(const char* commandLine);

// The value of HKEY_CLASSES_ROOT\subKey, or subKey itself without one.
void QueryRegValue(char* out, const char* subKey);

// Builds the file-dialog filter of the registered document extensions (of
// classFilter's class only, when given) into the library's filter block and
// points *out at it; answers the 1-based entry of `extension`, 0 when none.
int16_t BuildFileFilter(const char* classFilter, const char* extension, const char** out);
// Frees the filter block.
void RegTerm();

// Fills the list box with the readable names of the server classes other
// than the program's own; 1 when any server class exists.
int16_t ListServerClasses(HWND listBox);
// The class whose readable name is the list box's selected text, into out.
int16_t FindServerClass(HWND listBox, char* out);

} // namespace mrsole
