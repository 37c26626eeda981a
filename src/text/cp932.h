// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <utility>

namespace zorabo {

// A text as the program holds it: bytes in code page 932 (Shift JIS). Conversion to and
// from Unicode happens only at the edges (text/unicode.h).
class Cp932 {
  public:
    Cp932() = default;
    explicit Cp932(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit Cp932(const char* bytes) : bytes_(bytes) {}

    [[nodiscard]] const std::string& bytes() const { return bytes_; }
    [[nodiscard]] std::size_t size() const { return bytes_.size(); }
    [[nodiscard]] bool empty() const { return bytes_.empty(); }

    // The first n bytes (the program uses it on single-byte texts such as "HH:MM:SS").
    [[nodiscard]] Cp932 left(std::size_t n) const { return Cp932(bytes_.substr(0, n)); }

    Cp932& operator+=(const Cp932& other) {
        bytes_ += other.bytes_;
        return *this;
    }
    friend Cp932 operator+(Cp932 a, const Cp932& b) { return a += b; }
    friend bool operator==(const Cp932&, const Cp932&) = default;
    friend auto operator<=>(const Cp932&, const Cp932&) = default;

  private:
    std::string bytes_;
};

// True for a byte that starts a double-byte character of code page 932.
[[nodiscard]] constexpr bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace zorabo
