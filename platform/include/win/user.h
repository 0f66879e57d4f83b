// USER: window classes, windows, messages, input, painting and the screen.
// Win16 numbers, layouts and packing throughout.
#pragma once

#include "win/types.h"
#include "win/user_window.h"
#include "win/user_message.h"
#include "win/user_input.h"
#include "win/user_paint.h"
#include "win/user_clipboard.h"
#include "win/user_menu.h"
#include "win/user_dialog.h"
#include "win/user_controls.h"
#include "win/user_mdi.h"
#include "win/user_images.h"
#include "win/user_string.h"
#include "win/user_rect.h"
