// Paint editing services.
#include "paint/paint_mode.h"

#include "document/selection_handles.h"

void RefreshSelectionHandles()
{
    RedrawSelectionHandles();
}
