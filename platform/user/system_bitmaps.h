// Internal to USER: the system bitmaps (LoadBitmap with instance 0).
#pragma once

#include "win/types.h"

// A new bitmap of the system bitmap `id` (an OBM_ number), 0 for a number
// the system has no bitmap for. The caller deletes it.
HBITMAP UserLoadSystemBitmap(WORD id);

// The right half of OBM_CLOSE alone: the system-menu box of a maximised
// document window in the frame's menu bar. The caller deletes it.
HBITMAP UserDocumentMenuBoxBitmap();
