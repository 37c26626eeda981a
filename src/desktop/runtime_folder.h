// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/un.h>

#include <optional>
#include <string>

namespace zorabo {

// The user's runtime folder ($XDG_RUNTIME_DIR): an absolute path to a folder of the
// user's own. None otherwise, quietly. It may still be one nothing can be made in (a
// read-only mount).
[[nodiscard]] std::optional<std::string> runtimeFolder();

// The address of a local socket at `path`; none where the path is too long for one.
[[nodiscard]] std::optional<sockaddr_un> localSocketAddress(const std::string& path);

// Without a runtime folder the timer runs as ever and says itself the one thing it cannot
// do; Qt's QStandardPaths, which looks the folder up while the application starts (Qt 6.4
// to 6.8), would add its own warnings about it on the standard error. Those are dropped
// here, every other message goes on as before. Call before the QApplication exists.
void quietRuntimeFolderWarnings();

}  // namespace zorabo
