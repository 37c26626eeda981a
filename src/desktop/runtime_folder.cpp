// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/runtime_folder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>

#include "desktop/qt_messages.h"

namespace zorabo {

namespace {
// Finds the user's runtime folder, builds local socket addresses, and keeps Qt's own warnings
// about that folder off the standard error. The test below is handed to dropQtMessages and then
// runs for each message Qt's handler gets.
bool aboutTheRuntimeFolder(QtMsgType /*type*/, const QString& message) {
    return message.startsWith(QLatin1String("QStandardPaths: ")) &&
           (message.contains(QLatin1String("XDG_RUNTIME_DIR")) ||
            message.contains(QLatin1String("runtime directory")));
}
}  // namespace

std::optional<std::string> runtimeFolder() {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {};
    // stat follows links, so a link to a folder of the user's own passes too.
    if (folder == nullptr || folder[0] != '/' || ::stat(folder, &status) != 0 ||
        !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return std::nullopt;
    }
    return folder;
}

std::optional<sockaddr_un> localSocketAddress(const std::string& path) {
    sockaddr_un address{};
    // One byte stays free for the closing zero: with the 108 bytes sun_path has on Linux, 107
    // characters fit.
    if (path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

void quietRuntimeFolderWarnings() {
    dropQtMessages(aboutTheRuntimeFolder);
}

}  // namespace zorabo
