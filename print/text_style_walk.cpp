// Walking a text object's style table.
#include "print/text_style_walk.h"

#include "document/object_data.h"
#include "render/drawing_session.h"
#include "text/text_object_data.h"

void ForEachTextStyle(int16_t object, TextStyleProc proc, int32_t a, int32_t b)
{
    if (!proc)
        return;
    // Only the extended layout holds 50-byte style entries; the older one's
    // are read by the text engine's conversion, not here.
    TextDataLayout layout;
    if (!TextObjectData(object, &layout) || !layout.extended)
        return;
    LockObjectData(object);
    TextLayoutState state{};
    Handle work = LoadTextObjectState(object, &state);
    // The checked layout bounds the table; the state points into the data.
    uint16_t count = state.styleRecord ? layout.styleCount : 0;
    for (uint16_t i = 0; state.styleTable && i < count; ++i) {
        TextStyle* style = state.styleTable + i;
        if (style->referenceCount != 0)
            proc(style, a, b);
    }
    UnlockObjectData(object);
    if (work)
        DisposeHandle(work);
    EndDrawingFreeFontCache(state.fontCache);
}
