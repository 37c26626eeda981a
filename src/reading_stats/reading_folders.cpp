// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading_stats/reading_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/descriptor.h"

namespace zorabo {

// Keeps a plain list of folders, one path a line, in the user's data folder. addReadingFolder
// reads the list through readingFolders first and appends only a folder it does not find there.
// Both work out the file's place anew through readingFoldersFile, so a changed environment takes
// effect at the next call.
std::string readingFoldersFile() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::filesystem::path folder;
    if (data != nullptr && data[0] == '/') {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::filesystem::path(home != nullptr ? home : "/") / ".local/share";
    }
    return (folder / "zorabo" / "reading-folders").string();
}

std::vector<std::string> readingFolders() {
    std::vector<std::string> folders;
    std::ifstream in(readingFoldersFile());
    for (std::string line; std::getline(in, line);) {
        // Lines that are not absolute paths are skipped, and a repeated one keeps its first place.
        if (!line.empty() && line.front() == '/' &&
            std::find(folders.begin(), folders.end(), line) == folders.end()) {
            folders.push_back(line);
        }
    }
    return folders;
}

bool addReadingFolder(const std::string& folder, std::string& error) {
    const std::vector<std::string> known = readingFolders();
    // A name with a line break cannot be one line of the list.
    if (folder.find('\n') != std::string::npos ||
        std::find(known.begin(), known.end(), folder) != known.end()) {
        return true;
    }
    const std::filesystem::path file = readingFoldersFile();
    std::error_code made;
    // The result is not looked at here: if the folder is missing after this, the open below fails
    // and reports why.
    std::filesystem::create_directories(file.parent_path(), made);
    const Descriptor fd(
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644));
    const std::string line = folder + "\n";
    // A write of fewer bytes than the whole line also counts as a failure.
    if (!fd.valid() ||
        ::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace zorabo
