// Object > Lock and Unlock: the selected objects and their members get or
// lose the lock bit; objects of the linked-OLE tool are never locked.
#pragma once

#include <cstdint>

void LockSelection(int16_t lock);
int16_t LockObjectCallback(int16_t object);
int16_t UnlockObjectCallback(int16_t object);
// 1 when the object is locked or a guide object.
int16_t IsLockedOrGuide(int16_t object);
