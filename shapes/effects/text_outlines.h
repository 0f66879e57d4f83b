// Text turned into outlines by the outlines tool for an effect.
#pragma once

#include <cstdint>

// The request of tool message 144: the text, the id of the outlines the tool
// made (-1 before), and the kind of outlines asked for.
#pragma pack(push, 2)
struct OutlineRequest {
    int16_t object;
    int16_t result;
    int16_t mode;
};
#pragma pack(pop)
constexpr int32_t kToolMsgMakeOutlines = 144;
constexpr int16_t kOutlinesForEffect = 2;

// Asks the outlines tool, when it is there, to turn the text into outlines;
// they take the text's place, keeping its source and data links. True when
// the text was replaced.
bool MakeTextOutlines(int16_t object);
