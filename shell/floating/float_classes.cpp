// Registration of the window classes of floating windows and palettes.
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_scroll_bar.h"
#include "shell/floating/float_slider.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_popup.h"
#include "shell/floating/float_geometry.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// cbWndExtra bytes start at zero in every new window. A null cursor leaves setting the pointer to
// the window itself, and a null background leaves erasing to its procedure.
BOOL Register(HINSTANCE instance, LPCSTR name, WNDPROC procedure, UINT style, int extra, HBRUSH background,
              bool arrow = true)
{
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = static_cast<int16_t>(extra);
    wc.hInstance = instance;
    wc.hCursor = arrow ? LoadCursor(0, IDC_ARROW) : 0;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

} // namespace

// The && chain stops at the first class that fails, so FALSE can leave the earlier classes
// registered.
BOOL RegisterFloatClasses(HINSTANCE instance)
{
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // WNDCLASS accepts a system colour index plus one in place of a brush handle; the one keeps
    // index 0 distinct from "no brush".
    HBRUSH scrollBar = static_cast<HBRUSH>(COLOR_SCROLLBAR + 1);
    // FloatWndClass alone passes false for the arrow, since a class cursor would be put back on
    // mouse moves over the resize zones.
    return Register(instance, "GrowBoxClass", GROWBOXWINDOWPROC, CS_DBLCLKS, 0, scrollBar)
           && Register(instance, "PaletteClass", PALETTEPROC, CS_OWNDC | CS_DBLCLKS, kContentExtraBytes, white)
           && Register(instance, "PopupMenuClass", POPUPMENUPROC, CS_SAVEBITS | CS_OWNDC | CS_DBLCLKS,
                       kFloatExtraBytes, 0)
           && Register(instance, "FloatWndClass", FLOATWINDOWPROC, CS_DBLCLKS, kFloatExtraBytes, 0, false)
           && Register(instance, "FWCaptionClass", FWCAPTIONPROC, CS_DBLCLKS, 0, 0)
           && Register(instance, "FWScrollBarClass", FWSCROLLBARPROC, 0, kBarExtraBytes, 0)
           && Register(instance, "FWSliderClass", FWSLIDERPROC, 0, kSliderExtraBytes, 0);
}
