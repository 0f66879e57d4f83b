// libFuzzer target; the same entry replays mutated documents in the tests.
#include "fuzz/read_document_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::RunReadDocument(data, size);
}
