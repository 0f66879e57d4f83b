#include "core/integrate.h"

#include <cmath>

#include "core/cursors.h"
#include "core/extended.h"

namespace {

constexpr int32_t kMaxIntervals = 2048;

} // namespace

long double IntegrateTrapezoid(Integrand f, Fixed a, Fixed b, long double tol, void* user)
{
    if (!f)
        return 0.0L;
    long double sum = (f(a, user) + f(b, user)) / 2.0L;
    int64_t span = static_cast<int64_t>(b) - a;
    int32_t n = 1;
    Fixed h = 0;
    for (;;) {
        long double previous = sum;
        n *= 2;
        // |span| < 2^32 and n >= 2, so the step fits a Fixed.
        h = static_cast<Fixed>(span / n);
        for (int32_t i = 1; i < n; i += 2) {
            SpinBusyCursor();
            sum += f(static_cast<Fixed>(a + static_cast<int64_t>(h) * i), user);
        }
        long double difference = std::fabs(2.0L * previous - sum);
        long double allowed = std::fabs(tol * sum);
        if (n >= kMaxIntervals || difference <= allowed)
            break;
    }
    return Fix2X(h) * sum;
}
