#include "core/active_document.h"

namespace {

ActiveDocumentBlock g_activeDocument;

} // namespace

ActiveDocumentBlock& ActiveDocument()
{
    return g_activeDocument;
}

uint8_t* ActiveDocumentState()
{
    return reinterpret_cast<uint8_t*>(&g_activeDocument.state);
}

DocumentState& TheDocumentState()
{
    return g_activeDocument.state;
}
