// The small PostScript writers.
#include "print/ps_writer.h"

#include <charconv>
#include <cstring>

#include "print/output_writers.h"
#include "render/draw_port.h"
#include "shell/app/interface_drawing.h"
#include "win/resource.h"

namespace {

constexpr int32_t kHexBytesPerLine = 125;
constexpr int kFixedDigitsKept = 5;

void Put(const char* bytes, size_t length)
{
    WriteOutput(bytes, static_cast<int32_t>(length));
}

void PutText(const char* text)
{
    if (text)
        Put(text, std::strlen(text));
}

void WriteOperator(const char* name)
{
    PSWriteLine(name);
}

void WriteHexDigits(const uint8_t* data, int32_t count, uint8_t flip)
{
    if (!data || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        if ((i + 1) % kHexBytesPerLine == 0)
            PSNewLine();
        PSWriteHexByte(static_cast<uint8_t>(data[i] ^ flip));
    }
}

void SetPenLocation(Fixed h, Fixed v)
{
    if (DrawPort* port = CurrentPort()) {
        port->penLocation.h = h;
        port->penLocation.v = v;
    }
}

} // namespace

void PSNewLine()
{
    Put("\r\n", 2);
}

void PSWriteLine(const char* text)
{
    PutText(text);
    PSNewLine();
}

void PSWriteComment(const char* text)
{
    Put("%%", 2);
    PSWriteLine(text);
}

void PSWriteCommentStart(const char* text, int16_t length)
{
    if (length < 0 || (!text && length > 0))
        return;
    Put("%%", 2);
    Put(text, static_cast<size_t>(length));
}

void PSWriteToken(const char* bytes, int16_t length)
{
    if (length < 0 || (!bytes && length > 0))
        return;
    Put(bytes, static_cast<size_t>(length));
    Put(" ", 1);
}

void PSWriteLong(int32_t value)
{
    char digits[16];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    if (error != std::errc())
        return;
    *end++ = ' ';
    Put(digits, static_cast<size_t>(end - digits));
}

void PSWriteShort(int16_t value)
{
    PSWriteLong(value);
}

void PSWriteFixed(Fixed value)
{
    // Formatted without the C library's locale, which could turn the point
    // into a comma.
    double number = static_cast<double>(value & ~7) / 65536.0;
    char text[48];
    auto [end, error] = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, 9);
    if (error != std::errc())
        return;
    char* point = static_cast<char*>(std::memchr(text, '.', static_cast<size_t>(end - text)));
    if (point && end - point > kFixedDigitsKept + 1)
        end = point + kFixedDigitsKept + 1;
    while (end - text > 2 && end[-1] == '0')
        --end;
    *end++ = ' ';
    Put(text, static_cast<size_t>(end - text));
}

void PSWriteBool(int16_t value)
{
    Put(value ? "T " : "F ", 2);
}

void PSWriteNameLiteral(const char* bytes, int16_t length)
{
    if (length < 0 || (!bytes && length > 0))
        return;
    Put("/", 1);
    PSWriteToken(bytes, length);
}

void PSWriteHexByte(uint8_t value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    char pair[2] = {kDigits[value >> 4], kDigits[value & 15]};
    Put(pair, 2);
}

void PSWriteHexBytes(const uint8_t* data, int32_t count)
{
    WriteHexDigits(data, count, 0);
}

void PSWriteHexBytesInverted(const uint8_t* data, int32_t count)
{
    WriteHexDigits(data, count, 0xFF);
}

void PSWriteHexString(const uint8_t* data, int32_t count)
{
    Put("<", 1);
    PSWriteHexBytes(data, count);
    Put("> ", 2);
}

void PSWritePageComment(const uint8_t* label)
{
    Put("%%", 2);
    Put("Page: ", 6);
    if (label) {
        const char* text = reinterpret_cast<const char*>(label + 1);
        Put(text, label[0]);
        Put(" ", 1);
        Put(text, label[0]);
    }
    PSNewLine();
}

void PSNoOp() {}

void PSPageNoOp() {}

void PSWriteResource(const char* name)
{
    if (!name || !*name)
        return;
    HINSTANCE module = ProgramResourceInstance();
    HRSRC found = FindResource(module, name, "PS_code");
    if (!found)
        return;
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded)
        return;
    if (const char* bytes = static_cast<const char*>(LockResource(loaded))) {
        const void* nul = std::memchr(bytes, 0, size);
        size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : size;
        Put(bytes, length);
        UnlockResource(loaded);
    }
    FreeResource(loaded);
}

void PSWriteMoveTo(Fixed h, Fixed v)
{
    PSWriteFixed(h);
    PSWriteFixed(v);
    WriteOperator("mt");
    SetPenLocation(h, v);
}

void PSWriteLineTo(Fixed h, Fixed v)
{
    PSWriteFixed(h);
    PSWriteFixed(v);
    WriteOperator("li");
    SetPenLocation(h, v);
}

void PSWriteLineToV(Fixed v)
{
    PSWriteFixed(v);
    WriteOperator("lv");
    if (DrawPort* port = CurrentPort())
        port->penLocation.v = v;
}

void PSWriteLineToH(Fixed h)
{
    PSWriteFixed(h);
    WriteOperator("lh");
    if (DrawPort* port = CurrentPort())
        port->penLocation.h = h;
}

void PSWriteTranslate(Fixed x, Fixed y)
{
    PSWriteFixed(x);
    PSWriteFixed(y);
    WriteOperator("translate");
}

void PSWriteScale(Fixed x, Fixed y)
{
    if (x == 0 || y == 0 || (x == kFixedOne && y == kFixedOne))
        return;
    PSWriteFixed(x);
    PSWriteFixed(y);
    WriteOperator("scale");
}

void PSWriteRect(const LongRect* rect)
{
    if (!rect)
        return;
    PSWriteFixed(rect->left);
    PSWriteFixed(rect->top);
    PSWriteFixed(rect->right);
    PSWriteFixed(rect->bottom);
    WriteOperator("rp");
}

void PSWriteGSave() { WriteOperator("gs"); }
void PSWriteGRestore() { WriteOperator("gr"); }
void PSWriteSave() { WriteOperator("save"); }
void PSWriteRestore() { WriteOperator("restore"); }
void PSWriteNewPath() { WriteOperator("np"); }
void PSWriteClosePath() { WriteOperator("cp"); }
void PSWriteClipBegin() { WriteOperator("hs"); }
void PSWriteClipEnd() { WriteOperator("he"); }

void PSWriteClipApply(int16_t rule)
{
    PSWriteShort(rule);
    WriteOperator("hc");
}

void PSWriteRotateBegin(Fixed h, Fixed v, int16_t degrees)
{
    PSWriteShort(degrees);
    PSWriteFixed(h);
    PSWriteFixed(v);
    WriteOperator("rs");
}

void PSWriteRotateEnd() { WriteOperator("re"); }
