// What the document reader does with objects that belong to tool modules:
// it hands them to their tools, parks those whose tool is missing (or
// refuses them) and gives parked ones back once their tool is there.
#pragma once

#include <cstdint>

// Message 147 (external objects) or 196 (tool data) to the tool named in the
// object; a tool that is missing or refuses it (-1) gets it parked. 0, or -1
// when parking failed.
int16_t OfferReadToolObject(int16_t object);

// Service 983: every parked object whose tool is registered gets its code
// back and its 4 extra bytes dropped, and is told to its tool (147); a
// refusal parks it again, an acceptance redraws it.
void ReattachParkedToolObjects();

// After a read: a picture or group made from a text by an effect has the
// effect redone for the text as read (a tool's group tells its tool, 94).
void FixReadTextEffects();

// After a read: every child of the hidden container is announced to the tools
// that follow document reads (184), and a group or external object showing
// attached text is fixed as FixReadTextEffects fixes it.
void AnnounceReadToolObjects();
