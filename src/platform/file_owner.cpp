// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_owner.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace zorabo {

// Decides from ownership and the folder's mode whether a symbolic link is refused, and words the
// refusal. The owner returned by the check is what the text function takes, and it gets the name
// from the lookup here. That lookup falls back to the number, as in "user 1000".
std::string userName(uid_t user) {
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && *found->pw_name != '\0') {
        return found->pw_name;
    }
    return "user " + std::to_string(user);
}

std::optional<uid_t> untrustedLinkOwner(int folder, const std::string& path) {
    struct stat link {};
    if (::fstatat(folder, path.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(link.st_mode) || link.st_uid == ::geteuid()) {
        return std::nullopt;
    }
    // The parent keeps the path's own base: "a/b" gives "a", "/b" gives "/", and a bare "b" gives
    // ".", which is `folder` itself.
    const std::string::size_type slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    struct stat holder {};
    if (::fstatat(folder, parent.c_str(), &holder, 0) != 0) {
        return link.st_uid;  // a folder that cannot be looked at is not known to be safe
    }
    // Both bits are needed: mode 1777 counts as shared, 0777 and 1755 do not.
    const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
    if (!shared || holder.st_uid == link.st_uid) {
        return std::nullopt;
    }
    return link.st_uid;
}

std::string untrustedLinkText(uid_t owner) {
    return "a symbolic link of " + userName(owner) +
           "'s in a folder anyone may write to, not followed";
}

}  // namespace zorabo
