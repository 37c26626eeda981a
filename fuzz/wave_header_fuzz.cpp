// SPDX-License-Identifier: GPL-3.0-or-later
// The wave header reader on any bytes: what it takes is a sound whose length can be
// worked out and whose data lies within the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/wave_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorabo;
    const auto info = parseWaveInfo(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!info) {
        return 0;
    }
    const bool consistent = info->byteRate != 0 && info->blockAlign != 0 &&
                            info->byteRate == std::uint64_t{info->sampleRate} * info->blockAlign &&
                            info->dataBytes <= size && info->lengthMs() >= 0;
    if (!consistent) {
        std::abort();
    }
    return 0;
}
