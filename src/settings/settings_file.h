// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>

#include <optional>
#include <string>
#include <string_view>

#include "text/cp932.h"
#include "text/integer.h"

namespace zorabo {

// The seven values of the settings file, in the order of its line.
struct Settings {
    Integer formX = 0;
    Integer formY = 0;
    Integer startPage = 0;
    Integer endPage = 0;
    Integer interval = 0;
    Integer chime = 0;
    Cp932 elapsedText;
    friend bool operator==(const Settings&, const Settings&) = default;
};

inline constexpr std::string_view kSettingsFileName = "QX.INI";

// What start-up takes when there is no settings file: the values the form itself shows.
[[nodiscard]] Settings formDefaults();

// How much of the file the reader looks at: far more than any settings line needs. What
// follows is never read.
inline constexpr std::size_t kSettingsReadLimit = 4096;

// The line as written: seven comma-separated fields, the text field quoted, CR LF. A text
// holding a double quote (which only an unquoted field can give) is written unquoted, so
// that every text the reader gives reads back the same.
[[nodiscard]] std::string formatSettingsLine(const Settings& settings);

// Reads the seven fields from the first kSettingsReadLimit bytes of the file's content. A
// malformed content is a runtime error that names the file, the field and what is wrong.
[[nodiscard]] Settings parseSettings(std::string_view content, std::string_view fileName);

// The file functions take the name relative to the folder `folder` (a descriptor of it held
// open, so that a folder renamed or moved meanwhile is still found; AT_FDCWD: the current
// directory).

// Reads the named file; nullopt when it does not exist.
// Opening never waits. A file that exists but is not a regular file, cannot be read or is
// malformed is a runtime error. A temporary file left by a save that was cut off is
// removed first.
[[nodiscard]] std::optional<Settings> readSettingsFile(std::string_view fileName,
                                                       int folder = AT_FDCWD);

// Replaces the named file as a whole: the line goes to the one temporary file beside it,
// is flushed to disk and renamed over the old one. A file that is there must be a regular
// file the user may write. Where the folder takes no temporary file, the disk has no room
// for it, or another process keeps the temporary file locked for more than two seconds, a
// writable file is rewritten in place and flushed. On failure the old file stays as it
// was, no temporary file is left and the error is a runtime error. A symbolic link the
// kernel would not follow for the user (another user's link in a folder anyone may write
// to) is not followed: nothing is written, and the error names the link and its owner.
void writeSettingsFile(std::string_view fileName, const Settings& settings, int folder = AT_FDCWD);

// Holds, from now on, the few descriptors a save needs, so that a process whose descriptor
// table fills up meanwhile (a flood of connections, a low limit) still saves. Each save uses
// them and holds them again after.
void keepDescriptorsForSaving();

}  // namespace zorabo
