// Trapezoid-rule integration over a Fixed interval, used for the lengths and
// areas of curves.
#pragma once

#include "core/fixed.h"

typedef long double (*Integrand)(Fixed x, void* user);

// The integral of f over [a, b]. The interval is halved until two successive
// estimates differ by at most tol times the latest one, or until it has 2,048
// pieces. The step is a Fixed truncated toward zero, so the last inner sample
// may fall short of b. The busy cursor steps once per new sample.
// A missing integrand gives 0.
long double IntegrateTrapezoid(Integrand f, Fixed a, Fixed b, long double tol, void* user);
