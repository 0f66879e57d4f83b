// The lock test every editing command applies before it changes an object.
#pragma once

#include <cstdint>

constexpr int16_t kLockRefused = -1;
constexpr int16_t kLockGuide = 99;

// -1 for a locked object (bit 0x8000 of its flags) unless the Tab key is down
// or the lock override (program variable 221) is on; the warning "The
// selection is locked." is then shown, at most once every 160 ms. Otherwise 99
// for a guide object, else 0.
int16_t CheckObjectLocked(int16_t object);

// The first nonzero lock answer among the selected objects that `refused`
// counts as a refusal, 0 when there is none.
int16_t CheckSelectionLocked(bool guidesRefused);

// The program's end: the next start has shown no warning yet.
void ForgetLockWarning();
