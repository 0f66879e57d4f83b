// libFuzzer target: outside bytes as a Win16 metafile.
#include "fuzz/metafile_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MetafileFuzzOne(data, size);
    return 0;
}
