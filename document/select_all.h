// Edit > Select All: every object, or only those of the kind the current
// drawing tool makes, in the current layer or in all layers.
#pragma once

void SelectAll();
