// Internal to USER: 32-bit stand-ins for window procedures. A procedure is a
// native address that a LONG cannot hold, so GetWindowLong(GWL_WNDPROC) and
// GetClassLong(GCL_WNDPROC) answer a token from this table, and every place that
// takes a procedure back accepts either a token or a real address.
#pragma once

#include "win/user.h"

// The token of `proc` (made on first use); 0 for a null procedure.
LONG UserProcToken(WNDPROC proc);
// The procedure behind a token or, for a value that is no token, 0.
WNDPROC UserProcFromToken(LONG token);
// `proc` itself when it is a real address, the procedure of its token when it
// is a token cast to WNDPROC, or null.
WNDPROC UserResolveProc(WNDPROC proc);
