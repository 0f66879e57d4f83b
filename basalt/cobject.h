// CObject, the root of basalt's classes. Every object is one memory block whose
// first field is its class's table of virtual operations; the slot order of each
// class is fixed across modules (the program binds its own copies of the tables
// and derives subclasses that append slots), so virtual functions are declared
// in slot order and never reordered.
//
// Objects are made in two steps: the creator allocates the block and sets the
// table (placement new of the class), then calls one initialiser whose name
// starts with I; it answers 0 on success, and after a failure Dispose is safe.
// There are no C++ destructors: Dispose releases what the object owns and ends
// in CObject::Dispose, which frees the block.
#pragma once

#include <cstdint>

class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = delete;

    // slot 0: frees the object's memory block; an object that lies in no block
    // of the memory manager (on the stack, in static data) is left alone.
    virtual void Dispose();
    // slot 1: turns a field-by-field copy of source into a deep one; answers
    // nonzero on success, and on failure disposes this object and answers 0.
    virtual int16_t Copy(void* source);
};
