// Input events in the Macintosh manner: a small record of where and when
// something happened, the modifier keys and buttons, and what kind of click it
// was; the click classification; the user-abort test of long operations; and
// the small message pumps that keep long loops responsive.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_message.h"

struct EventRecord {
    int16_t x;          // screen coordinates
    int16_t y;
    uint32_t time;      // tick count or message time, in milliseconds
    uint16_t modifiers; // bits of GetModifiers
    uint16_t clickKind; // kClick* below
};
static_assert(sizeof(EventRecord) == 12, "EventRecord is 12 bytes");

constexpr uint16_t kClickNone = 0x0000;
constexpr uint16_t kClickSingle = 0x8000;
constexpr uint16_t kClickDrag = 0x4000;
constexpr uint16_t kClickDouble = 0x2000;
constexpr uint16_t kClickTriple = 0x1000;

// A press held this long (milliseconds) becomes a drag.
constexpr uint32_t kDragDelay = 250;
// Two presses further apart than this on either axis are separate clicks.
constexpr int kClickSlop = 4;

void ClearEventRecord(EventRecord* event);

// Copies the message's point and time into the record and keeps its modifier
// bits up to date from key and button messages. Only the low bits are used
// here: Shift is 0x0004 and Caps Lock 0x0040; Return 0x4000 and Esc 0x8000.
void UpdateModifiersFromMessage(const MSG* msg, EventRecord* event);

// Sets the record's clickKind from the previous click and, for a single
// click, from how long the primary button stays down; the record becomes the
// previous click. A record without the primary button bit is no click.
void ClassifyClick(EventRecord* event);

// The drag test of ClassifyClick alone: TRUE once the press has lasted the
// drag delay (or the modifiers force a drag), FALSE when the button is
// released first.
BOOL WaitForDragDelay(const EventRecord* event);

// Waits up to half the double-click time after the event for a second click,
// while the pointer stays inside `bounds` (screen coordinates; null for
// anywhere). TRUE when one came: its double-click and button-up messages are
// taken from the queue.
BOOL WaitForDoubleClick(const EventRecord* event, const RECT* bounds);

// The present state: tick count, GetModifiers, cursor position.
void GetCurrentEventState(EventRecord* event);
// The state of the message being processed.
void GetMessageEventState(EventRecord* event);

DWORD GetTicks();
DWORD GetLastMessageTime();
void GetCursorScreenPos(POINT* point);
// Stores the message's screen position in the record and answers it packed
// as a long (x in the low word).
DWORD GetLastMessagePos(EventRecord* event);

// TRUE when the user pressed Ctrl+Break, Ctrl+. or Ctrl+numeric-pad decimal
// (without Shift). A positive answer repeats for every poll that follows
// within 250 ms of the previous one, so that nested loops all stop.
// The next key-down message is taken from the queue, abort key or not.
BOOL UserAbortRequested();

// Dispatch queued messages until a left-button message (client or non-client),
// which is dropped: answers 0 then, 1 when the queue ran empty.
int16_t PumpMessagesUntilClick();
// The same, stopping at any mouse-button message.
int16_t PumpMessagesUntilAnyClick();
