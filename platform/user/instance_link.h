// Internal to USER: reaching the windows of another instance of the program on
// the same desktop (FindWindow, SendMessage, PostMessage, IsWindow, IsIconic,
// BringWindowToTop). Windows of the other instance get stand-in handles that
// no local window uses.
#pragma once

#include "win/user.h"

void UserStartInstanceLink();
void UserStopInstanceLink();
// The listening socket to wait on, or -1.
int UserInstanceLinkDescriptor();
// Answers the requests of other instances that are waiting.
void UserServeForeignRequests();
bool UserInForeignSend();

HWND UserFindForeignWindow(LPCSTR className, LPCSTR windowName);
bool UserIsForeignWindow(HWND hwnd);
bool UserForeignWindowAlive(HWND hwnd);
bool UserForeignWindowIconic(HWND hwnd);
bool UserBringForeignWindowToTop(HWND hwnd);
LRESULT UserSendToForeignWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL UserPostToForeignWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
