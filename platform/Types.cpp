/*
 * Computes a*b/c in 64-bit arithmetic, rounding the magnitudes and then restoring the sign; -1
 * signals a zero divisor or a result outside int.
 */
#include "platform/Types.h"

#include <cstdint>
#include <limits>

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t num = product < 0 ? -product : product;
    std::int64_t den = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // For example, a=-7, b=1, c=2 gives num 7, q=(7+1)/2=4, and then -4.
    std::int64_t q = (num + den / 2) / den;  // halves away from zero
    const bool negative = (product < 0) != (c < 0);
    if (negative)
        q = -q;
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(q);
}
