// SPDX-License-Identifier: GPL-3.0-or-later
#include "work_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace zorabo::scenario {

// Creates a uniquely named folder under the system's temporary directory; mkdtemp replaces the X's
// in place, so pattern then holds the real name.
WorkFolder::WorkFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorabo-scenario-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "cannot make a working folder");
    }
    folder_ = pattern;
}

WorkFolder::~WorkFolder() {
    // The error_code overload reports failure without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace zorabo::scenario
