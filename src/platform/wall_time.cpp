// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wall_time.h"

#include <time.h>

namespace zorabo {

// One clock reading feeds both fields, so the offset belongs to that very second; a failed
// conversion gives offset 0.
WallTime systemWallTime() {
    const time_t now = ::time(nullptr);
    struct tm local {};
    const bool known = ::localtime_r(&now, &local) != nullptr;
    return {static_cast<std::int64_t>(now), known ? static_cast<std::int32_t>(local.tm_gmtoff) : 0};
}

}  // namespace zorabo
