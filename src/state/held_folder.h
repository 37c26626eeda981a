// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace zorabo {

// A folder held open from the moment it is named: a file opened relative to its descriptor
// is found in it however the folder is renamed or moved meanwhile. A folder that cannot be
// opened is taken by its path, relative to the current directory.
class HeldFolder {
  public:
    explicit HeldFolder(std::filesystem::path path)
        : path_(std::move(path)), fd_(::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

    // The descriptor to open files relative to, and the name to give it for a file of the
    // folder.
    [[nodiscard]] int descriptor() const { return fd_.valid() ? fd_.get() : AT_FDCWD; }
    [[nodiscard]] std::string name(std::string_view file) const {
        return fd_.valid() ? std::string(file) : (path_ / file).string();
    }

  private:
    std::filesystem::path path_;
    Descriptor fd_;
};

}  // namespace zorabo
