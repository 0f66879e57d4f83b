// Internal to USER: reaching the windows of another instance of the program on
// the same desktop (FindWindow, SendMessage, PostMessage, IsWindow, IsIconic,
// BringWindowToTop). Windows of the other instance get stand-in handles that
// no local window uses.
#pragma once

#include <string>

#include "win/user.h"

// The session this instance shares a desktop with (WINPLAT_SESSION, else the
// display's); empty when it shares none.
std::string UserLinkSessionName();

void UserStartInstanceLink();
void UserStopInstanceLink();
// What to wait on for calls of other instances (readable when one came), or -1.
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
