// The OLE library's document entries the file commands call. The library is
// reached by export ordinal through its module; an entry it does not export
// (or a library that is not loaded) is skipped and answers 0.
#pragma once

#include <cstdint>

int16_t OleRegisterClientDoc(const char* path);
int16_t OleRegisterServerDoc(const char* path);
void OleLoadAllObjects();
void OleDirty();
void OleEndEmbedded();
void OleCloseCompoundDocument();
void OleRenderAllFormats();
void OleSaveClientDoc(int16_t newName);
void OleSaveServerDoc(int16_t newName);
int16_t OleDocClosedByClient();
