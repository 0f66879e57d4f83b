// Text in a box, widths, font metrics, extra widths and Shift-JIS tests.
#include "render/mac_primitives_text.h"

#include "core/app_globals.h"
#include "document/font_table.h"
#include "render/draw_port.h"
#include "render/gdi_text_procs.h"
#include "win/gdi.h"

namespace {

HDC PortDC()
{
    DrawPort* port = CurrentPort();
    return port ? port->dc : 0;
}

void SetFixedGlobal(int32_t index, Fixed value)
{
    AccessAppGlobal(index, &value, kAppGlobalSet);
}

} // namespace

void TETextBox(const char* text, int32_t length, const RECT* box, int16_t just)
{
    HDC dc = PortDC();
    if (!dc || !text || !box)
        return;
    int16_t count = static_cast<int16_t>(length);
    if (count <= 0)
        return;
    UINT align = TA_LEFT;
    int x = box->left;
    if (just == kTextJustRight) {
        align = TA_RIGHT;
        x = box->right;
    } else if (just == kTextJustCenter) {
        align = TA_CENTER;
        x = (box->left + box->right) / 2;
    }
    UINT old = SetTextAlign(dc, align | TA_TOP | TA_NOUPDATECP);
    ExtTextOut(dc, x, box->top, ETO_CLIPPED, box, text, static_cast<UINT>(count), nullptr);
    SetTextAlign(dc, old);
}

int16_t TextWidth(const char* text, int16_t first, int16_t count)
{
    HDC dc = PortDC();
    if (!dc || !text || count <= 0 || first < 0)
        return 0;
    return static_cast<int16_t>(LOWORD(GetTextExtent(dc, text + first, count)));
}

int16_t GetFontInfo(FontInfoRecord* out)
{
    PortProcTable* procs = LivePortProcs();
    if (!out || !procs || !procs->fontMetrics)
        return 0;
    PortFontMetricsRecord m = {};
    procs->fontMetrics(&m);
    out->ascent = static_cast<int16_t>(m.ascent >> 16);
    out->descent = static_cast<int16_t>(m.descent >> 16);
    out->leading = static_cast<int16_t>(m.leading >> 16);
    return out->leading;
}

int16_t FontMetrics(PortFontMetricsRecord* out)
{
    PortProcTable* procs = LivePortProcs();
    if (out && procs && procs->fontMetrics)
        procs->fontMetrics(out);
    return 0;
}

uint8_t GetPortTextFace()
{
    DrawPort* port = CurrentPort();
    return port ? static_cast<uint8_t>(port->textFace) : 0;
}

void ResetCharExtra()
{
    if (HDC dc = PortDC())
        SetTextCharacterExtra(dc, 0);
    SetFixedGlobal(kAppGlobalCharExtra, 0);
}

void ResetSpaceExtra()
{
    SetFixedGlobal(kAppGlobalSpaceExtra, 0);
}

Fixed GetSpaceExtra()
{
    Fixed value = 0;
    AccessAppGlobal(kAppGlobalSpaceExtra, &value, kAppGlobalGet);
    return value;
}

int16_t IsSjisLeadByte(uint8_t byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFE) ? 1 : 0;
}

int16_t CharByteType(const char* text, int16_t offset)
{
    if (!text || offset < 0)
        return 0;
    int16_t leads = 0;
    for (int16_t i = static_cast<int16_t>(offset - 1); i >= 0; --i) {
        if (!IsSjisLeadByte(static_cast<uint8_t>(text[i])))
            break;
        ++leads;
    }
    // A run of lead bytes pairs up from its start: an odd run before this byte
    // leaves it the second byte of a pair.
    if (IsSjisLeadByte(static_cast<uint8_t>(text[offset])))
        return (leads & 1) ? 1 : -1;
    if (offset == 0)
        return 0;
    return (leads & 1) ? 1 : 0;
}

uint16_t IsDbcsPortFont()
{
    DrawPort* port = CurrentPort();
    return port && (port->textFlags & 2) ? 1 : 0;
}

uint16_t IsDbcsFontNumber(int16_t number)
{
    return static_cast<uint16_t>(IsDocFontDbcs(number));
}
