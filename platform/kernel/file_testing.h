// What the file calls ask the test hooks (win/testing/file.h) before they
// touch the host.
#pragma once

#include "win/testing/file.h"

enum class FileCallOutcome {
    Proceed,
    Fail,
    Short, // writes only: move half the bytes
};

// Counts one call of `call`, runs the call procedure, and answers what the
// call is to do.
FileCallOutcome NextFileCall(WinplatFileCall call);
