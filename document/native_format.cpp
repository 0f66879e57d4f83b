#include "document/native_format.h"

#include "core/byte_order.h"

void EncodeNativeHeader(const NativeHeader& header, uint8_t* bytes)
{
    if (bytes == nullptr)
        return;
    WriteLE32(bytes + 0, header.objectTableBytes);
    WriteLE32(bytes + 4, header.blockTableBytes);
    WriteLE32(bytes + 8, header.layerTableBytes);
    WriteLE32(bytes + 12, header.viewTableBytes);
    for (int32_t i = 0; i < kHeaderBrushSlots; ++i)
        WriteLE32(bytes + 16 + 4 * i, header.brushBytes[i]);
    WriteLE32(bytes + 48, header.ninthBrushBytes);
    bytes[52] = header.byteOrder;
    bytes[53] = header.version;
    WriteLE16(bytes + 54, header.compressed);
}

void DecodeNativeHeader(const uint8_t* bytes, NativeHeader* header)
{
    if (bytes == nullptr || header == nullptr)
        return;
    header->objectTableBytes = ReadLE32(bytes + 0);
    header->blockTableBytes = ReadLE32(bytes + 4);
    header->layerTableBytes = ReadLE32(bytes + 8);
    header->viewTableBytes = ReadLE32(bytes + 12);
    for (int32_t i = 0; i < kHeaderBrushSlots; ++i)
        header->brushBytes[i] = ReadLE32(bytes + 16 + 4 * i);
    header->ninthBrushBytes = ReadLE32(bytes + 48);
    header->byteOrder = bytes[52];
    header->version = bytes[53];
    header->compressed = ReadLE16(bytes + 54);
}
