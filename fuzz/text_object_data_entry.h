// Fuzz entry of the text object data checks: the input is a text object's
// data block. Whatever it holds, a block that passes must keep every part the
// layout names inside the block, and everything a drawing or a hit test
// would follow from it (runs, styles, line tables, placements, tab stops,
// bands) must lie inside its part.
#pragma once

#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "text/text_object_data.h"

namespace fuzz {

inline uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint16_t ReadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void CheckSoundLayout(const uint8_t* block, size_t size, const TextDataLayout& layout)
{
    Check(layout.totalSize <= size, "parts past the block");
    Check(layout.styleRecordAt >= sizeof(TextAttributes) + layout.textLength, "style record over the text");
    Check(layout.runCount > 0 && layout.styleCount > 0, "no runs or no styles");
    size_t runBytes = layout.extended ? sizeof(StyleRun) : 4;
    size_t styleBytes = layout.extended ? sizeof(TextStyle) : 18;
    const uint8_t* runs = block + layout.styleRecordAt + sizeof(TextStyleRecord);
    Check(layout.styleTableAt + styleBytes * layout.styleCount <= size, "styles past the block");
    uint32_t sum = 0;
    for (uint32_t i = 0; i < layout.runCount; ++i) {
        uint32_t start = layout.extended ? ReadU32(runs + runBytes * i) : ReadU16(runs + runBytes * i);
        uint16_t style = ReadU16(runs + runBytes * i + (layout.extended ? 4 : 2));
        Check(start <= layout.textLength, "a run starts past the text");
        Check(style < layout.styleCount, "a run names a missing style");
        sum += block[layout.styleTableAt + styleBytes * style];
    }
    if (!layout.extended)
        return;
    Check(layout.lineCount >= 0, "negative line count");
    for (int32_t line = 0; line <= layout.lineCount; ++line) {
        uint32_t start = ReadU32(block + layout.lineStartsAt + 4 * line);
        Check(start <= layout.textLength, "a line starts past the text");
        sum += ReadU16(block + layout.lineFlagsAt + 2 * line);
        sum += ReadU32(block + layout.lineWidthsAt + 4 * line);
        sum += ReadU32(block + layout.lineMetricsAt + 8 * line + 4);
    }
    Check(layout.tabCount >= 0, "negative tab count");
    for (int32_t i = 0; i < layout.tabCount; ++i)
        sum += ReadU16(block + layout.computedTabsAt + 6 * i + 4);
    uint16_t stops = ReadU16(block + layout.tabRulerAt + 4);
    for (uint32_t i = 0; i < stops; ++i)
        sum += ReadU16(block + layout.tabRulerAt + 6 + 6 * i + 4);
    if (layout.extensionSize) {
        auto* extension = reinterpret_cast<TextLayoutExtension*>(const_cast<uint8_t*>(block) + layout.extensionAt);
        const uint8_t* record = TEExtensionDataPtr(extension);
        size_t used = static_cast<size_t>(record - (block + layout.extensionAt));
        if (extension->flags & kExtensionFrame)
            used += sizeof(TextFrameRecord);
        Check(used <= layout.extensionSize, "bands or frame past the extension");
    }
    (void)sum;
}

inline int RunTextObjectData(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // An exact copy, so that any read past the block is caught.
    std::vector<uint8_t> block(data, data + size);
    TextDataLayout layout;
    int16_t answer = CheckTextObjectData(block.data(), static_cast<uint32_t>(size), &layout);
    if (answer != kTextDataDamaged)
        CheckSoundLayout(block.data(), size, layout);
    return 0;
}

} // namespace fuzz
