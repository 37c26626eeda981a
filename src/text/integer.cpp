// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/integer.h"

#include <cmath>
#include <limits>

#include "errors/runtime_error.h"

namespace zorabo {

// Rounds by comparing the fraction above the floor with one half, then narrows to 16 bits or
// throws.
double roundHalfEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5) {
        return below;
    }
    if (fraction > 0.5) {
        return below + 1;
    }
    // On a tie, 2.5 gives 2; -2.5 has the odd floor -3 and gives -2.
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1;
}

Integer toInteger(double value) {
    // Rounding precedes the range test: 32767.4 fits, 32767.5 becomes 32768 and throws.
    const double rounded = roundHalfEven(value);
    // Written so that a NaN fails the test as well.
    if (!(rounded >= std::numeric_limits<Integer>::min() &&
          rounded <= std::numeric_limits<Integer>::max())) {
        throw RuntimeError(error_number::kOverflow, "result outside -32768..32767");
    }
    return static_cast<Integer>(rounded);
}

}  // namespace zorabo
