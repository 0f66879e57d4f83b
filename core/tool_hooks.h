// Fixed points the tool host calls by name: they do nothing in this program and
// are kept so that a build that needs to react (a progress display, an error
// log, command ids reserved elsewhere, menu texts rewritten) has one place to
// do it.
#pragma once

#include <cstdint>

// After each tool step of the start-up and in InitTools; answers 0.
int16_t StartupProgressHook();
// A failure the tool host could not report otherwise: class (129), problem
// number, error code, location.
void ErrorReportHook(int32_t errorClass, int32_t problem, int32_t error, int32_t location);
// Whether a menu command id is already taken; 0: free.
int16_t CommandIdInUseHook(int16_t commandId);
// A tool's menu text before it is added (flag 1).
void MenuTextHook(char* text, int16_t flag);
