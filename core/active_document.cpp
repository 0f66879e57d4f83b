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
    return g_activeDocument.state;
}
