// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion of typed entries to numbers on any text, as the entry fields take it:
// trimmed first. A value is never NaN, and a plain whole number of up to 15 digits is
// exact.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/text_rules.h"

namespace {

// The value of a text that is [-]digits and nothing else, with at most 15 digits.
bool plainWholeNumber(const std::string& text, double& value) {
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t digits = text.size() - start;
    if (digits == 0 || digits > 15 ||
        text.find_first_not_of("0123456789", start) != std::string::npos) {
        return false;
    }
    value = static_cast<double>(std::strtoll(text.c_str(), nullptr, 10));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorabo;
    const Cp932 typed(std::string(reinterpret_cast<const char*>(data), size));
    const Cp932 trimmed = trimBlanks(typed);
    const double value = textToNumber(trimmed);
    if (std::isnan(value)) {
        std::abort();
    }
    double expected = 0;
    if (plainWholeNumber(trimmed.bytes(), expected) && value != expected) {
        std::abort();
    }
    return 0;
}
