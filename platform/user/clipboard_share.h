// Internal to USER: the one clipboard of a session. The instance whose window
// last emptied and filled the clipboard publishes its list of formats in the
// session's folder, with the bytes of every format it already rendered;
// formats it renders late stay with it, and another instance asks it for
// them when a program there wants the data. Data that cannot leave its
// process (owner display, private formats, GDI objects other than bitmaps)
// is not published.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

enum class SharedDataKind : uint8_t { Block = 1, MetaFilePict = 2, Bitmap = 3 };

struct SharedFormat {
    UINT format = 0;
    std::string name;        // registered formats travel by name
    bool delayed = false;    // the publisher renders it when asked
    uint8_t kind = 0;
    std::vector<uint8_t> bytes;
};

struct SharedClipboard {
    uint32_t sequence = 0;
    uint32_t owner = 0;      // the publishing instance
    std::vector<SharedFormat> formats;
};

// Whether a format's data may be published.
bool ClipboardFormatCrosses(UINT format);
// The bytes of a format's data; false when it cannot be read.
bool ClipboardDataToBytes(UINT format, HANDLE data, uint8_t* kind, std::vector<uint8_t>* bytes);
// New data of this process made of published bytes; 0 when they do not make
// data of that format.
HANDLE ClipboardDataFromBytes(UINT format, uint8_t kind, const std::vector<uint8_t>& bytes);

std::vector<uint8_t> EncodeSharedClipboard(const SharedClipboard& clipboard);
bool DecodeSharedClipboard(const uint8_t* data, size_t size, SharedClipboard* clipboard);

// Whether this instance is in a session whose clipboard it shares.
bool ClipboardShareActive();
// The published clipboard when it changed since this instance last looked.
bool ReadSharedClipboardIfChanged(SharedClipboard* clipboard);
// Publishes as the next sequence number (set into `clipboard`).
bool PublishSharedClipboard(SharedClipboard* clipboard);
// Forgets what was last seen (the next read reports the file again).
void ForgetSharedClipboard();

// A late rendering asked of the publisher, and its answer.
struct RenderRequest {
    uint32_t sequence = 0;
    UINT format = 0;
    std::string name;
};
std::vector<uint8_t> EncodeRenderRequest(const RenderRequest& request);
bool DecodeRenderRequest(const std::vector<uint8_t>& payload, RenderRequest* request);
std::vector<uint8_t> EncodeRenderReply(bool rendered, uint8_t kind, const std::vector<uint8_t>& bytes);
bool DecodeRenderReply(const std::vector<uint8_t>& payload, uint8_t* kind, std::vector<uint8_t>* bytes);
