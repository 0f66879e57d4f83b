// A 2x2 linear system in Fixed, solved by elimination with partial pivoting.
#pragma once

#include "core/fixed.h"

// Solves m[0] x + m[1] y = eg[0], m[2] x + m[3] y = eg[1] with FixMul and FixDiv
// at every step. eg[0] receives x and eg[1] receives y. The eliminated
// coefficient (m[3] or m[1]) is written back into the matrix. A singular system
// follows FixDiv's division-by-zero rule. Missing arguments change nothing.
void SolveFixed2x2(Fixed* m, Fixed* eg);
