/*
 * Draws a small picture of the file picked in an Open or Save dialog and handles the dialog
 * messages around it. The hook procedure takes the typed name or the list selection, has it
 * completed to a full path and passes it on to be drawn. Drawing clears the frame first, then
 * tries either the RIFF drawing reader or the native thumbnail reader; both end in the same bitmap
 * routine, and a failure leaves a diagonal line. The save type warning keeps its state in one
 * global record, reset when a dialog starts and when it is destroyed.
 */
#include "document/open_preview.h"

#include <cstdio>
#include <cstring>

#include "core/file_calls.h"
#include "core/four_char_code.h"
#include "core/number_parse.h"
#include "core/memory.h"
#include "core/tool_file_types.h"
#include "core/tool_table.h"
#include "document/file_dialogs.h"
#include "document/native_format.h"
#include "render/interface_services_system.h"
#include "shell/app/help.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/dialog_geometry.h"
#include "shell/frame/frame_window.h"
#include "win/commdlg.h"
#include "win/dos.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"
#include "win/user.h"

namespace {

constexpr UINT kTypeWarningString = 3546;
constexpr UINT kTypeWarningCaption = 3547;
constexpr uint8_t kFirstThumbnailVersion = 106;
constexpr uint8_t kLastKnownVersion = 200;
constexpr uint32_t kLargestObjectTable = 2817962;
constexpr uint32_t kLargestThumbnail = 99999;
// Margin in pixels on each side between the frame and the area the picture is scaled to.
constexpr int kPreviewInset = 5;
constexpr int kRiffScanLimit = 250;
// A drawing file's preview is a small picture; more than this is not one.
constexpr uint32_t kLargestRiffPreview = 4u << 20;
// Major version in the high byte and minor in the low one, so 3.10 is 0x03 and 0x0A.
constexpr uint16_t kWindows310 = 0x030A;

// State of the dialog now open. As there is a single record, it serves one dialog at a time. A
// droppedSelection of -1 means that no selection has been noted.
struct HookState {
    OPENFILENAME* ofn = nullptr;
    int16_t warned = 0;
    LRESULT droppedSelection = -1;
};

HookState gHook;

// Little-endian, read byte by byte so the source needs no alignment. The top byte is widened to
// unsigned before the shift, which keeps a value of 0x80 or more out of the sign bit of an int.
uint32_t ReadU32(const uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// FSRead takes the wanted count in `moved` and leaves the delivered count there, so a short read
// at the end of the file counts as failure too.
bool ReadExactly(int16_t file, void* buffer, int32_t count)
{
    int32_t moved = count;
    return FSRead(file, &moved, buffer) == 0 && moved == count;
}

bool Skip(int16_t file, int32_t count)
{
    // Lengths come from file data as unsigned values; refusing a negative count keeps a converted
    // length from moving the file backwards.
    return count >= 0 && SetFPos(file, fsFromMark, count) == 0;
}

void ClearPreviewFrame(HWND frame, HDC dc)
{
    RECT area{};
    GetClientRect(frame, &area);
    // Rectangle fills with the selected brush and outlines with the selected pen, so one call
    // gives a white field with a black border. The previous objects go back in before the caller
    // releases the DC.
    HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, area.left, area.top, area.right, area.bottom);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
}

void DrawNoPreviewMark(HWND frame, HDC dc)
{
    RECT area{};
    GetClientRect(frame, &area);
    POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
    // The client rectangle is in pixels while LineTo takes logical units, so the corners are
    // converted through the DC's mapping mode first.
    DPtoLP(dc, corners, 2);
    MoveTo(dc, corners[0].x, corners[0].y);
    LineTo(dc, corners[1].x, corners[1].y);
}

bool IsRiffDrawing(const char* path)
{
    // Without this entry in the tool table no file counts as a RIFF drawing, and DrawFilePreview
    // then tries it as a native document.
    if (FindToolIndex(FourCharCodeOf("ACCS")) < 0)
        return false;
    int16_t file = -1;
    if (FSOpenReadOnly(path, 0, &file) != 0)
        return false;
    // Bytes 0 to 3 hold "RIFF", 4 to 7 the length, which is not checked, and 8 to 15 the form type
    // followed by the first chunk's name. A file shorter than 20 bytes fails the read.
    uint8_t start[20];
    bool riff = ReadExactly(file, start, sizeof start) && memcmp(start, "RIFF", 4) == 0
                && memcmp(start + 8, "CDR vrsn", 8) == 0;
    FSClose(file);
    return riff;
}

// The thumbnail of a native document: its length and bytes follow the
// 56-byte header when the header looks like one of a version that has it.
HGLOBAL ReadNativeThumbnail(const char* path, uint32_t* length)
{
    int16_t file = -1;
    if (FSOpenReadOnly(path, 0, &file) != 0)
        return 0;
    // Header and length are read in one go, 60 bytes, which leaves the file at the first thumbnail
    // byte for the second read.
    uint8_t bytes[kNativeHeaderBytes + 4];
    HGLOBAL block = 0;
    if (ReadExactly(file, bytes, sizeof bytes)) {
        NativeHeader header{};
        DecodeNativeHeader(bytes, &header);
        uint32_t size = ReadU32(bytes + kNativeHeaderBytes);
        // Any file the user selects gets here, so the header fields are tested before the size is
        // believed; otherwise arbitrary bytes would decide how much is allocated.
        bool plausible = header.byteOrder <= 1 && header.version >= kFirstThumbnailVersion
                         && header.version <= kLastKnownVersion && header.objectTableBytes <= kLargestObjectTable
                         && size >= 1 && size <= kLargestThumbnail;
        if (plausible)
            block = GlobalAlloc(GMEM_MOVEABLE, size);
        void* target = block != 0 ? GlobalLock(block) : nullptr;
        if (target != nullptr && ReadExactly(file, target, static_cast<int32_t>(size))) {
            // The length is written only on success. The block is returned unlocked and belongs to
            // the caller, who must free it with GlobalFree.
            GlobalUnlock(block);
            *length = size;
        } else if (block != 0) {
            if (target != nullptr)
                GlobalUnlock(block);
            GlobalFree(block);
            block = 0;
        }
    }
    FSClose(file);
    return block;
}

int16_t DrawDibBlock(HWND frame, HGLOBAL block, uint32_t length)
{
    const void* bytes = GlobalLock(block);
    int16_t drawn = bytes != nullptr ? DrawPreviewDib(frame, bytes, length) : 0;
    GlobalUnlock(block);
    return drawn;
}

// Scans at most 250 bytes for "LIST"; true with the file just after it.
bool FindListTag(int16_t file)
{
    uint8_t window[4] = {0, 0, 0, 0};
    for (int i = 0; i < kRiffScanLimit; ++i) {
        // A sliding window of four bytes finds the tag at any offset, and reading single bytes
        // means the file never runs beyond the tag.
        memmove(window, window + 1, 3);
        if (!ReadExactly(file, &window[3], 1))
            return false;
        if (i >= 3 && memcmp(window, "LIST", 4) == 0)
            return true;
    }
    return false;
}

// Leaves the file at the length of the preview image ("imhd" read).
bool FindCdrPreviewChunk(int16_t file)
{
    int32_t fileLength = 0;
    if (GetEOF(file, &fileLength) != 0)
        return false;
    for (;;) {
        if (!FindListTag(file))
            return false;
        // Four bytes of list length, then the first six bytes of the list's content.
        uint8_t chunk[10];
        if (!ReadExactly(file, chunk, sizeof chunk))
            return false;
        uint32_t length = ReadU32(chunk);
        if (memcmp(chunk + 4, "pageid", 6) == 0)
            break;
        // The length counts from just after its own field and six of those bytes are already read.
        // A list of length 100 therefore has 94 left to skip. Below 6 the subtraction would wrap
        // around, and a length above the file's size cannot be real.
        if (length < 6 || length > static_cast<uint32_t>(fileLength) || !Skip(file, static_cast<int32_t>(length - 6)))
            return false;
        int32_t position = 0;
        // Stops the search once a skip has reached the end of the file.
        if (GetFPos(file, &position) != 0 || position >= fileLength)
            return false;
    }
    uint8_t tag[4];
    return Skip(file, 8) && ReadExactly(file, tag, sizeof tag) && memcmp(tag, "imhd", 4) == 0;
}

void RememberDialogText(HWND dialog, int id, char* path)
{
    // Emptied first, so a failed read leaves an empty string and not the previous path. The buffer
    // must hold kFileDialogPathBytes.
    path[0] = '\0';
    GetDlgItemText(dialog, id, path, static_cast<int>(kFileDialogPathBytes));
}

void PreviewPath(HWND dialog, char* path)
{
    // The result is ignored on purpose of drawing: a path that could not be completed still goes
    // on, so that the frame is cleared of the last picture.
    CompletePreviewPath(dialog, path);
    DrawFilePreview(path, GetDlgItem(dialog, kPreviewFrameId));
}

void PreviewSelectedFile(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kFileListId);
    LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (index < 0)
        return;
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, index, 0);
    // The reported length excludes the terminator, so it must stay below the buffer size. A
    // negative value is the list box's error answer.
    if (length < 0 || length >= static_cast<LRESULT>(kFileDialogPathBytes))
        return;
    char path[kFileDialogPathBytes] = "";
    SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(path));
    PreviewPath(dialog, path);
}

// A save type that is neither the native nor the preferences document.
bool IsForeignSaveType(LRESULT index)
{
    FileTypeEntry entry;
    // The upper bound keeps the cast to 16 bits from turning a large index into a different, valid
    // one.
    if (index < 0 || index > INT16_MAX
        || !GetFileTypeEntry(SaveTypeList(), SaveTypeCount(), static_cast<int16_t>(index), &entry))
        return false;
    return entry.number != kNativeTypeNumber && entry.number != kPrefsTypeNumber;
}

// The type warning of the Save dialog, asked once per dialog: only a warning
// the user saw and accepted counts, so picking the program's own types first
// does not let a foreign type through unasked.
void OnTypeCombo(HWND dialog, int notification)
{
    // A zero lCustData switches the warning off for this dialog, and an accepted warning silences
    // it until the next one.
    if (gHook.ofn == nullptr || gHook.ofn->lCustData == 0 || gHook.warned)
        return;
    HWND combo = GetDlgItem(dialog, kFileTypeComboId);
    // From Windows 3.10 on, combo boxes report the closing of their list. The selection noted at
    // drop-down is compared with the one at close, so the question comes once, after the user has
    // settled.
    if (KeptWindowsVersion() >= kWindows310) {
        if (notification == CBN_DROPDOWN) {
            gHook.droppedSelection = SendMessage(combo, CB_GETCURSEL, 0, 0);
            return;
        }
        if (notification != CBN_CLOSEUP)
            return;
        LRESULT chosen = SendMessage(combo, CB_GETCURSEL, 0, 0);
        if (chosen == gHook.droppedSelection || chosen < 0)
            return;
        // ConfirmSaveAsType answers 0 for the program's own types as well as for a Yes. Sorting
        // those types out here keeps them from setting `warned`.
        if (!IsForeignSaveType(chosen))
            return;
        // Nonzero means the user declined, so the selection from before the list opened is put
        // back and the question stays due.
        if (ConfirmSaveAsType(dialog, static_cast<int16_t>(chosen)))
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(gHook.droppedSelection), 0);
        else
            gHook.warned = 1;
        return;
    }
    if (notification != CBN_SELCHANGE)
        return;
    LRESULT chosen = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (chosen >= 0 && ConfirmSaveAsType(dialog, static_cast<int16_t>(chosen)))
        gHook.warned = 1;
}

void OnCommand(HWND dialog, WPARAM id, int notification)
{
    switch (id) {
    case IDOK: {
        // The typed name is stored in the shared last-path buffer and completed in place, so that
        // buffer must also have room for kFileDialogPathBytes.
        char* chosen = LastChosenPath();
        if (chosen == nullptr)
            return;
        RememberDialogText(dialog, kFileNameEditId, chosen);
        CompletePreviewPath(dialog, chosen);
        return;
    }
    case kFileHelpButtonId:
        ContextHelp();
        return;
    case kFileListId:
        if (notification == LBN_SELCHANGE)
            PreviewSelectedFile(dialog);
        return;
    case kFileTypeComboId:
        OnTypeCombo(dialog, notification);
        return;
    default:
        return;
    }
}

} // namespace

// Hook procedure of the file dialogs. It returns 0 for each message, which leaves the dialog's own
// processing in force after the work done here.
UINT MARDELFILEOPENPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        gHook.ofn = reinterpret_cast<OPENFILENAME*>(lParam);
        gHook.warned = 0;
        gHook.droppedSelection = -1;
        CenterWindow(dialog, FrameWindow());
        return 0;
    case WM_PAINT: {
        // The picture is painted directly onto the frame control and does not survive a repaint,
        // so each paint takes the name from the edit field and reads the file again.
        char path[kFileDialogPathBytes];
        RememberDialogText(dialog, kFileNameEditId, path);
        PreviewPath(dialog, path);
        return 0;
    }
    case WM_COMMAND:
        // In 16-bit Windows the notification code sits in the high word of lParam, and wParam is
        // the control id alone.
        OnCommand(dialog, wParam, static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    case WM_DESTROY:
        gHook = HookState{};
        return 0;
    default:
        return 0;
    }
}

// Rewrites a name in place as drive, directory, name and extension; answers 1 if it did. On 0 the
// text stays as it was, apart from the terminator forced into the last byte, so `path` must point
// to a full kFileDialogPathBytes buffer. Empty names, wildcards and bare directories are left
// alone.
int16_t CompletePreviewPath(HWND dialog, char* path)
{
    (void)dialog;
    if (path == nullptr)
        return 0;
    path[kFileDialogPathBytes - 1] = '\0';
    if (path[0] == '\0' || strpbrk(path, "*?") != nullptr)
        return 0;
    DosPathParts parts;
    SplitDosPath(path, &parts);
    if (parts.name[0] == '\0' && parts.extension[0] == '\0')
        return 0;
    char current[kFileDialogPathBytes] = "";
    if (parts.drive[0] != '\0') {
        // _getdcwd counts drives from 1 for A. Setting bit 0x20 makes the letter lower case, so
        // both "C:" and "c:" give 3. If the drive gives no answer, its root is used.
        int drive = (parts.drive[0] | 0x20) - 'a' + 1;
        if (_getdcwd(drive, current, sizeof current) == nullptr)
            snprintf(current, sizeof current, "%s\\", parts.drive);
    } else if (_getcwd(current, sizeof current) == nullptr) {
        return 0;
    }
    DosPathParts here;
    SplitDosPath(current, &here);
    char directory[kFileDialogPathBytes * 2];
    // A directory that starts at the root replaces the current one; anything else is appended to
    // it. With C:\DOCS current, "C:ART\A.CDR" takes the tail "\DOCS", gains a backslash and
    // becomes C:\DOCS\ART\A.CDR.
    if (parts.directory[0] == '\\' || parts.directory[0] == '/') {
        snprintf(directory, sizeof directory, "%s", parts.directory);
    } else {
        // The current directory, as a directory part of its own.
        const char* tail = current[0] != '\0' && current[1] == ':' ? current + 2 : current;
        size_t length = strlen(tail);
        bool slash = length > 0 && (tail[length - 1] == '\\' || tail[length - 1] == '/');
        snprintf(directory, sizeof directory, "%s%s%s", tail, slash ? "" : "\\", parts.directory);
    }
    char rebuilt[kFileDialogPathBytes * 3];
    const char* drive = parts.drive[0] != '\0' ? parts.drive : here.drive;
    int written = snprintf(rebuilt, sizeof rebuilt, "%s%s%s%s", drive, directory, parts.name, parts.extension);
    // snprintf answers the length it wanted to write, so this catches a result too long for the
    // caller's buffer before any of it is copied.
    if (written < 0 || static_cast<size_t>(written) >= kFileDialogPathBytes)
        return 0;
    memcpy(path, rebuilt, static_cast<size_t>(written) + 1);
    return 1;
}

// Outcomes differ on screen: no name or a wildcard leaves an empty white frame, while a named file
// without a usable picture gets the diagonal line.
void DrawFilePreview(const char* path, HWND frame)
{
    if (frame == 0)
        return;
    HDC dc = GetDC(frame);
    if (dc == 0)
        return;
    ClearPreviewFrame(frame, dc);
    // Released before the readers run, since the bitmap routine fetches a DC of its own.
    ReleaseDC(frame, dc);
    if (path == nullptr || path[0] == '\0' || strpbrk(path, "*?") != nullptr)
        return;
    int16_t drawn = 0;
    if (IsRiffDrawing(path)) {
        drawn = DrawCdrPreview(path, frame);
    } else {
        uint32_t length = 0;
        HGLOBAL thumbnail = ReadNativeThumbnail(path, &length);
        if (thumbnail != 0) {
            drawn = DrawDibBlock(frame, thumbnail, length);
            GlobalFree(thumbnail);
        }
    }
    if (drawn)
        return;
    dc = GetDC(frame);
    if (dc == 0)
        return;
    DrawNoPreviewMark(frame, dc);
    ReleaseDC(frame, dc);
}

// Answers 1 only when the warning was shown and not answered with Yes. An index outside the list
// and the program's own types give 0 without asking.
int16_t ConfirmSaveAsType(HWND dialog, int16_t index)
{
    FileTypeEntry entry;
    if (!GetFileTypeEntry(SaveTypeList(), SaveTypeCount(), index, &entry))
        return 0;
    if (entry.number == kNativeTypeNumber || entry.number == kPrefsTypeNumber)
        return 0;
    char text[256] = "";
    char caption[64] = "";
    LoadString(ProgramResourceInstance(), kTypeWarningString, text, sizeof text);
    LoadString(ProgramResourceInstance(), kTypeWarningCaption, caption, sizeof caption);
    return MessageBox(dialog, text, caption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES ? 0 : 1;
}

// Draws a packed bitmap, that is header, colour table and rows in one block, scaled and centred in
// the frame. Answers 1 only if scan lines were drawn; the sizes in the header are checked against
// `size` before the rows are used.
int16_t DrawPreviewDib(HWND frame, const void* dib, size_t size)
{
    if (frame == 0 || dib == nullptr || size < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER header;
    // Copied out because the block may start at an address not aligned for the structure.
    memcpy(&header, dib, sizeof header);
    uint16_t w = static_cast<uint16_t>(header.biWidth);
    uint16_t h = static_cast<uint16_t>(header.biHeight);
    uint32_t depth = static_cast<uint32_t>(header.biPlanes) * header.biBitCount;
    // A top-down bitmap has a negative height, and its low word fails here: -100 reads as 0xFF9C,
    // above 0x7FFF.
    if (header.biSize < sizeof header || w == 0 || h == 0 || w > 0x7FFF || h > 0x7FFF || depth == 0 || depth > 32)
        return 0;
    // Zero in biClrUsed means a full table for depths up to 8, so 4 bits give 16 entries; deeper
    // bitmaps then have none.
    uint32_t colors = header.biClrUsed != 0 ? header.biClrUsed : depth < 9 ? 1u << depth : 0;
    if (colors > 256)
        return 0;
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, hence 8 words or
    // 32 bytes. The 64-bit arithmetic keeps the total from overflowing before it is compared.
    uint64_t rowBytes = (static_cast<uint64_t>(w) * depth + 31) / 32 * 4;
    uint64_t needed = sizeof header + 4ull * colors + rowBytes * h;
    if (needed > size)
        return 0;

    RECT area{};
    GetClientRect(frame, &area);
    int boxWidth = area.right - area.left - 2 * kPreviewInset;
    int boxHeight = area.bottom - area.top - 2 * kPreviewInset;
    if (boxWidth <= 0 || boxHeight <= 0)
        return 0;
    int width = boxWidth;
    int height = boxHeight;
    // The longer side of the bitmap is stretched to the box and the other follows in proportion. A
    // 200 by 100 bitmap in a box of 100 by 80 gets scale 0.5, so 100 by 50, and y becomes 5 + 15 =
    // 20. A square one goes by the height.
    if (h < w) {
        double scale = static_cast<double>(boxWidth) / w;
        if (scale == 0)
            scale = 1;
        height = static_cast<int>(h * scale);
    } else {
        double scale = static_cast<double>(boxHeight) / h;
        if (scale == 0)
            scale = 1;
        width = static_cast<int>(w * scale);
    }
    int x = kPreviewInset + (boxWidth - width) / 2;
    int y = kPreviewInset + (boxHeight - height) / 2;

    // The header's own width and height words may carry more than the low
    // words used here; the copy says exactly what is drawn.
    uint8_t* info = static_cast<uint8_t*>(NewPtrClear(static_cast<int32_t>(sizeof header + 4 * colors)));
    if (info == nullptr)
        return 0;
    memcpy(info, dib, sizeof header + 4 * colors);
    BITMAPINFOHEADER* copy = reinterpret_cast<BITMAPINFOHEADER*>(info);
    // The colour table directly follows these header bytes in the copy, so biSize must give
    // exactly this length for it to be found.
    copy->biSize = sizeof header;
    copy->biWidth = w;
    copy->biHeight = h;
    copy->biClrUsed = colors;
    const uint8_t* bits = static_cast<const uint8_t*>(dib) + sizeof header + 4 * colors;
    HDC dc = GetDC(frame);
    int lines = 0;
    if (dc != 0) {
        lines = StretchDIBits(dc, x, y, width, height, 0, 0, w, h, bits, reinterpret_cast<BITMAPINFO*>(info),
                              DIB_RGB_COLORS, SRCCOPY);
        ReleaseDC(frame, dc);
    }
    DisposePtr(info);
    return lines > 0 ? 1 : 0;
}

// Finds the preview image in a RIFF drawing, loads its bitmap into a temporary block and draws it.
// The block is freed and the file closed here whether or not drawing succeeds.
int16_t DrawCdrPreview(const char* path, HWND frame)
{
    int16_t file = -1;
    if (path == nullptr || FSOpenReadOnly(path, 0, &file) != 0)
        return 0;
    int16_t drawn = 0;
    uint8_t lengthBytes[4];
    // These 14 bytes are read only to get past them to the bitmap header; their content is not
    // examined.
    uint8_t fileHeader[14];
    int32_t fileLength = 0;
    if (FindCdrPreviewChunk(file) && ReadExactly(file, lengthBytes, 4) && ReadExactly(file, fileHeader, 14)
        && GetEOF(file, &fileLength) == 0) {
        uint32_t n = ReadU32(lengthBytes);
        // The stored length includes those 14 bytes: 1014 leaves 1000 for the bitmap. Testing n >
        // 14 first keeps the subtraction from wrapping to a huge value.
        if (n > 14 && n - 14 <= kLargestRiffPreview && n - 14 <= static_cast<uint32_t>(fileLength)) {
            uint32_t length = n - 14;
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length);
            void* bytes = block != 0 ? GlobalLock(block) : nullptr;
            bool read = bytes != nullptr && ReadExactly(file, bytes, static_cast<int32_t>(length));
            if (bytes != nullptr)
                GlobalUnlock(block);
            if (read)
                drawn = DrawDibBlock(frame, block, length);
            if (block != 0)
                GlobalFree(block);
        }
    }
    FSClose(file);
    return drawn;
}

// Converts C text by way of a length-prefixed string, in which "12" becomes the bytes 2, '1', '2'.
// Null, or text that cannot be converted, gives 0. The value is returned and, if `result` is not
// null, stored there too.
Fixed TextToFixed(char* text, int32_t* result)
{
    unsigned char counted[256];
    // One byte holds the length, so characters after the 255th are dropped.
    size_t length = text != nullptr ? strnlen(text, 255) : 0;
    counted[0] = static_cast<unsigned char>(length);
    if (length > 0)
        memcpy(counted + 1, text, length);
    Fixed value = 0;
    if (StringToFixed(counted, &value) != 0)
        value = 0;
    if (result != nullptr)
        *result = value;
    return value;
}
