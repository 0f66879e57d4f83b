// USER: bitmaps and icons loaded from resources, and drawing icons.
// Included by win/user.h.
#pragma once

#include "win/resource.h"
#include "win/types.h"

// The system icons (LoadIcon with instance 0).
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// The system bitmaps (LoadBitmap with instance 0): the scroll arrows, normal,
// greyed (I) and pressed (D), as large as a scroll bar's arrow box; the two
// system-menu boxes (OBM_CLOSE: a window's at the left, a document window's
// at the right, two caption boxes wide); the minimise, maximise and restore
// buttons, raised and pressed (D), a caption box each.
#define OBM_CLOSE 32754
#define OBM_REDUCE 32749
#define OBM_ZOOM 32748
#define OBM_RESTORE 32747
#define OBM_REDUCED 32746
#define OBM_ZOOMD 32745
#define OBM_RESTORED 32744
#define OBM_UPARROWD 32743
#define OBM_DNARROWD 32742
#define OBM_RGARROWD 32741
#define OBM_LFARROWD 32740
#define OBM_UPARROW 32753
#define OBM_DNARROW 32752
#define OBM_RGARROW 32751
#define OBM_LFARROW 32750
#define OBM_UPARROWI 32737
#define OBM_DNARROWI 32736
#define OBM_RGARROWI 32735
#define OBM_LFARROWI 32734

// A device-dependent bitmap made from the module's RT_BITMAP resource `name`
// (a packed DIB without its file header); 0 when there is none, its header is
// not one GDI takes, its bits are shorter than the header says, or memory fails.
// A 1-bit picture whose colours are black and white loads as a monochrome
// bitmap.
// Instance 0 gives a new copy of a system bitmap (an OBM_ number), 0 for other
// numbers. The caller deletes it (DeleteObject).
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

// Instance 0 with an IDI_ number: that system icon, the same handle each time.
// Otherwise the module's icon group `name` (RT_GROUP_ICON), its 32 x 32 image
// when it has one, else its first; 0 when missing or malformed. An icon is a
// global memory object; DestroyIcon frees a loaded one.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// Draws the icon with its top-left corner at (x, y): the mask clears the
// icon's shape, the colour image is laid on it; FALSE for a bad handle or DC.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// Frees an icon from a module's resources; system icons stay (FALSE).
BOOL DestroyIcon(HICON icon);
