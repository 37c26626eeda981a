// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace zorabo {

// The folders a timer has run in, so that the history can show every book's log: one
// absolute path a line in a file of the user's data folder ($XDG_DATA_HOME/zorabo, by default
// ~/.local/share/zorabo).
[[nodiscard]] std::string readingFoldersFile();

// Adds the folder to the list unless it is there already: one line appended in one write.
// False, with `error` saying why, when the list could not be written.
bool addReadingFolder(const std::string& folder, std::string& error);

// The folders of the list, each once, in the order they were added. A list that is missing
// or cannot be read is an empty one.
[[nodiscard]] std::vector<std::string> readingFolders();

}  // namespace zorabo
