// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading_log/log_switch.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "reading_log/log_file.h"

namespace zorabo {

namespace {

// Finds the preferences file, reads one switch from it and rewrites that switch among the other
// lines. Reading and switching both take the text from preferencesText, cut it with forEachLine
// and recognise the key with valueOf, so they agree on which lines set it. Nothing is kept between
// calls: each one goes to the file again.
constexpr std::string_view kLogKey = "reading-log";
constexpr std::size_t kPreferencesLimit = 64 * 1024;

[[nodiscard]] std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The line's value when it sets `key`.
[[nodiscard]] std::optional<std::string_view> valueOf(std::string_view line, std::string_view key) {
    const std::string_view text = trimmed(line);
    const auto equals = text.find('=');
    // The text is trimmed first, so an indented '#' still begins a comment, and " reading-log =
    // off" gives "off".
    if (text.starts_with('#') || equals == std::string_view::npos ||
        trimmed(text.substr(0, equals)) != key) {
        return std::nullopt;
    }
    return trimmed(text.substr(equals + 1));
}

[[nodiscard]] std::string preferencesText() {
    std::ifstream in(preferencesFile(), std::ios::binary);
    std::string text;
    text.resize(kPreferencesLimit);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end before the limit is the usual case; gcount then tells the bytes got, and is
    // 0 where the file did not open, which gives an empty text.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

template <typename EachLine>
void forEachLine(std::string_view text, EachLine each) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        each(text.substr(0, end));
        // A last line without a break ends the loop; "a\nb\n" gives "a" and "b", with no empty
        // line after them.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

}  // namespace

std::filesystem::path preferencesFile() {
    // A relative XDG_CONFIG_HOME is not taken, as the base directories have it.
    std::filesystem::path config;
    if (const char* home = std::getenv("XDG_CONFIG_HOME"); home != nullptr && home[0] == '/') {
        config = home;
    } else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] != '\0') {
        config = std::filesystem::path(user) / ".config";
    } else {
        return {};
    }
    return config / "zorabo" / "zorabo.conf";
}

bool readingLogOn() {
    bool on = true;
    forEachLine(preferencesText(), [&](std::string_view line) {
        if (const auto value = valueOf(line, kLogKey)) {
            // Where the key is set more than once the last line decides, and a value other than
            // exactly "off" means on.
            on = *value != "off";
        }
    });
    return on;
}

bool switchReadingLog(bool on) {
    const std::filesystem::path file = preferencesFile();
    if (file.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string text;
    forEachLine(preferencesText(), [&](std::string_view line) {
        // Drops every line that sets the key, duplicates too, so that the one appended below is
        // the only one left.
        if (!valueOf(line, kLogKey)) {
            text.append(line).append("\n");
        }
    });
    text.append(kLogKey).append(on ? "=on\n" : "=off\n");
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        errno = error.value();
        return false;
    }
    return replaceFile(AT_FDCWD, file.string(), text);
}

}  // namespace zorabo
