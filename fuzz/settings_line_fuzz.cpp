// SPDX-License-Identifier: GPL-3.0-or-later
// The settings reader on any content: it reads the seven fields or reports the file, and
// what it read is written so that it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "errors/runtime_error.h"
#include "settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorabo;
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    Settings read;
    try {
        read = parseSettings(content, kSettingsFileName);
    } catch (const RuntimeError& error) {
        const std::string_view detail = error.what();
        if (detail.rfind("QX.INI: field ", 0) != 0 || detail.find('\0') != std::string::npos) {
            std::abort();
        }
        return 0;
    }
    if (parseSettings(formatSettingsLine(read), kSettingsFileName) != read) {
        std::abort();
    }
    return 0;
}
