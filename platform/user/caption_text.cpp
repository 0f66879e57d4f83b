#include "platform/user/caption_text.h"

// The title is drawn with the system font once GDI has fonts.
void UserDrawCaptionText(Window* window, const BoxSet& clip, const Box& caption, COLORREF colour)
{
    (void)window;
    (void)clip;
    (void)caption;
    (void)colour;
}
